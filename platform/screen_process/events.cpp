#include "platform/screen_process/events.h"

#include <unistd.h>

#include <algorithm>

#include "platform/display/screen_protocol.h"
#include "platform/display/typeahead.h"
#include "platform/screen_process/guest_input.h"
#include "platform/screen_process/guest_view.h"
#include "platform/screen_process/listener.h"
#include "platform/screen_process/present.h"
#include "platform/screen_process/timing.h"
#include "platform/screen_process/window.h"
#include "platform/screen_process/window_manager.h"

namespace screen_process {

namespace {

bool machine_caps(State& screen) {
    screen::Locked lock(*screen.memory);
    return screen.memory->keys.caps_lock;
}

// True when a key went into the buffer.
bool push_key(State& screen, std::uint16_t pair) {
    screen::Locked lock(*screen.memory);
    return typeahead::push(screen.memory->keys, pair);
}

void toggle_caps(State& screen) {
    screen::Locked lock(*screen.memory);
    screen.memory->keys.caps_lock = !screen.memory->keys.caps_lock;
}

void apply(State& screen, const std::vector<Outcome>& outcomes) {
    bool pushed = false;
    for (const Outcome& outcome : outcomes) {
        // The last text screen goes at the first key pressed after the end.
        if (screen.ending) end_now();
        switch (outcome.effect) {
        case Effect::key: pushed |= push_key(screen, outcome.pair); break;
        case Effect::toggle_fullscreen: toggle_fullscreen(screen); break;
        case Effect::toggle_caps_lock: toggle_caps(screen); break;
        }
    }
    if (pushed) wake_all();
}

void feed(State& screen, const Input& input) {
    if (screen.closed) return;
    apply(screen, screen.keys.feed(input, machine_caps(screen)));
}

Input input_of(const SDL_Event& event) {
    Input input;
    if (event.type == SDL_KEYDOWN) {
        input.type = InputType::key_down;
        input.keycode = event.key.keysym.sym;
        input.modifiers = event.key.keysym.mod;
        input.repeat = event.key.repeat != 0;
    } else if (event.type == SDL_TEXTINPUT) {
        input.type = InputType::text;
        input.modifiers = static_cast<std::uint16_t>(SDL_GetModState());
        input.text = event.text.text;
    }
    return input;
}

void close_window(State& screen) {
    if (screen.ending) end_now();
    if (screen.closed) return;
    if (screen.arguments.graphics_only) remember_place(screen);
    SDL_HideWindow(screen.window);
    screen.closed = true;
    screen.closed_at_ms = screen::monotonic_ms();
    {
        screen::Locked lock(*screen.memory);
        screen.memory->window.closed = true;
        screen.memory->window.closed_at_ms = screen.closed_at_ms;
        // What was typed before no longer counts: the programs are quitting.
        typeahead::clear(screen.memory->keys);
    }
    // After the window is marked closed: a machine seeing DOSBox quit then
    // knows why.
    ask_guest_to_quit(screen);
    wake_all();
}

void end_of_session(State& screen) {
    if (screen.arguments.graphics_only) {
        if (!screen.closed) remember_place(screen);
        end_now();
    }
    if (screen.closed || screen.memory->mode != screen::Mode::text) end_now();
    screen.ending = true;
    screen.end_at_ms = screen::monotonic_ms() + screen::farewell_ms;
}

void on_message(State& screen, Message message) {
    // A drawing needs nothing more here: the loop compares the generation
    // and the guest picture's count.
    if (message == Message::drawn) screen.guest.retry = true;
    if (message == Message::room) send_waiting_events(screen);
    if (message == Message::end) end_of_session(screen);
    if (message == Message::raise && !screen.closed) raise_window(screen, take_raise_token());
    if (message == Message::read_layout) {
        note_desktop_layout(screen);
        wake_all();
    }
}

void on_window_event(State& screen, const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: close_window(screen); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: screen.needs_present = true; break;
    // Keys let go of elsewhere would stay down in DOSBox.
    case SDL_WINDOWEVENT_FOCUS_LOST: release_guest_keys(screen); break;
    // Where the window stands, for a DOSBox window of its own to open over it.
    case SDL_WINDOWEVENT_MOVED:
        if (!screen.fullscreen) remember_place(screen);
        break;
    default: break;
    }
}

void handle(State& screen, const SDL_Event& event) {
    if (event.type == screen.message_event) {
        on_message(screen, static_cast<Message>(event.user.code));
        return;
    }
    if (guest_takes(screen, event)) return;
    switch (event.type) {
    case SDL_QUIT: close_window(screen); break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: feed(screen, input_of(event)); break;
    case SDL_KEYUP: feed(screen, Input{}); break;
    case SDL_MOUSEBUTTONDOWN:
        if (screen.ending) end_now();
        break;
    case SDL_WINDOWEVENT: on_window_event(screen, event.window); break;
    default: break;
    }
}

// The timed things: the second wake-up after closing, the farewell's end.
long ms_until_timer(State& screen) {
    timing::Timers timers{screen.closed, screen.closed_at_ms, screen.second_wake_sent,
                          screen.ending, screen.end_at_ms,    screen::quit_grace_ms};
    timing::TimerStep step = timing::next_timer(timers, screen::monotonic_ms());
    if (step.action == timing::TimerAction::end_now) end_now();
    if (step.action == timing::TimerAction::wake_again) {
        screen.second_wake_sent = true;
        wake_all();
    }
    return step.wait_ms;
}

long next_timeout(State& screen) {
    long timer = ms_until_timer(screen);
    return timing::sooner(timer, ms_until_next_show(screen));
}

bool wait_event(State& screen, SDL_Event& event) {
    long timeout = next_timeout(screen);
    if (timeout < 0) return SDL_WaitEvent(&event) == 1;
    return SDL_WaitEventTimeout(&event, static_cast<int>(std::max(1L, timeout))) == 1;
}

} // namespace

void run(State& screen) {
    for (;;) {
        follow_guest_run(screen);
        present_if_due(screen);
        SDL_Event event;
        if (wait_event(screen, event)) handle(screen, event);
        while (SDL_PollEvent(&event)) handle(screen, event);
        // Nothing more is queued: no text follows a held key press.
        if (screen.keys.holding()) apply(screen, screen.keys.settle(machine_caps(screen)));
    }
}

void end_now() {
    // The window goes with the X connection; the sockets with the process.
    ::_exit(0);
}

} // namespace screen_process

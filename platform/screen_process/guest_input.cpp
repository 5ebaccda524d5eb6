// The window's keys and mouse while a DOS program's picture is on view: no
// type-ahead buffer and no text, each press and release as the US key at
// its place, the mouse in the picture's pixels. Each press keeps the key our
// buffer would have had of it, which goes there when DOSBox never took it.
#include "platform/screen_process/guest_input.h"

#include <optional>

#include "platform/display/guest_ring.h"
#include "platform/display/typeahead.h"
#include "platform/keys/window_keys.h"
#include "platform/screen_process/guest_queue.h"
#include "platform/screen_process/guest_view.h"
#include "platform/screen_process/listener.h"
#include "platform/screen_process/window.h"
#include "platform/screen_process/window_manager.h"

namespace screen_process {

namespace {

Locks locks_now() {
    SDL_Keymod mod = SDL_GetModState();
    return {(mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0};
}

bool machine_caps(const State& screen) {
    screen::Locked lock(*screen.memory);
    return screen.memory->keys.caps_lock;
}

void send(State& screen, const std::optional<guest_event>& event) {
    if (event && screen.guest.picture)
        queue_guest_event(*screen.guest.picture, screen.guest.queue, *event);
}

// A press into the ring, remembered with its key for our buffer; its
// number, 0 when nothing was sent.
std::uint32_t send_press(State& screen, const std::optional<guest_event>& event) {
    if (!event || !screen.guest.picture) return 0;
    return queue_guest_press(*screen.guest.picture, screen.guest.queue, *event);
}

Input press_input(const SDL_KeyboardEvent& key) {
    Input input;
    input.type = InputType::key_down;
    input.keycode = key.keysym.sym;
    input.modifiers = key.keysym.mod;
    input.repeat = key.repeat != 0;
    return input;
}

Input text_input(const SDL_TextInputEvent& text) {
    Input input;
    input.type = InputType::text;
    input.modifiers = static_cast<std::uint16_t>(SDL_GetModState());
    input.text = text.text;
    return input;
}

bool is_ours(const SDL_KeyboardEvent& key) {
    return window_keys::press_from_sdl(key.keysym.sym, key.keysym.mod).action ==
           window_keys::Action::toggle_fullscreen;
}

Rect picture_box(const State& screen) {
    Size output;
    SDL_GetRendererOutputSize(screen.renderer, &output.width, &output.height);
    return letterbox(output, guest_shape(screen));
}

// A mouse event at a window's point; none over the bars.
void send_mouse(State& screen, std::uint8_t type, std::uint8_t button, Point point) {
    std::optional<Point> at = picture_point(picture_box(screen), screen.guest.size, point);
    if (!at) return;
    guest_event event{};
    event.type = static_cast<std::uint8_t>(type);
    event.button = button;
    event.modifiers = screen.guest.held.modifiers(locks_now());
    event.x = static_cast<std::uint16_t>(at->x);
    event.y = static_cast<std::uint16_t>(at->y);
    send(screen, event);
}

void send_button(State& screen, const SDL_MouseButtonEvent& click) {
    std::uint8_t button = guest_button(click.button);
    if (button == 0) return;
    std::uint8_t type = click.type == SDL_MOUSEBUTTONDOWN ? GUEST_MOUSE_DOWN : GUEST_MOUSE_UP;
    send_mouse(screen, type, button, {click.x, click.y});
}

// SDL 1.2 gives each step of the wheel as a click of button 4 (up) or 5.
void send_wheel(State& screen, const SDL_MouseWheelEvent& wheel) {
    int steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (steps == 0) return;
    Point point;
    SDL_GetMouseState(&point.x, &point.y);
    std::uint8_t button = steps > 0 ? 4 : 5;
    send_mouse(screen, GUEST_MOUSE_DOWN, button, point);
    send_mouse(screen, GUEST_MOUSE_UP, button, point);
}

// The key's place: from its X event for the main block, else SDL2's.
int place_of(State& screen, const SDL_KeyboardEvent& key) {
    int place = screen.guest.next_key_place;
    screen.guest.next_key_place = -1;
    return place >= 0 ? place : key.keysym.scancode;
}

bool take_key(State& screen, const SDL_KeyboardEvent& key) {
    GuestView& guest = screen.guest;
    int place = place_of(screen, key);
    if (key.type == SDL_KEYUP) {
        send(screen, guest.held.release(place, locks_now()));
        guest.typing.settle(guest.queue, machine_caps(screen));
        return true;
    }
    if (is_ours(key)) return false;
    // DOSBox repeats a held key itself.
    std::uint32_t press = key.repeat ? 0 : send_press(screen, guest.held.press(place, locks_now()));
    guest.typing.press(guest.queue, press_input(key), press, machine_caps(screen));
    return true;
}

void take_text(State& screen, const SDL_TextInputEvent& text) {
    screen.guest.typing.text(screen.guest.queue, text_input(text), machine_caps(screen));
}

} // namespace

bool guest_takes(State& screen, const SDL_Event& event) {
    if (event.type == SDL_SYSWMEVENT) {
        screen.guest.next_key_place = place_of_input_code(input_code_of(event.syswm.msg));
        return true;
    }
    if (screen.closed || !guest_on_view(screen)) return false;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return take_key(screen, event.key);
    case SDL_TEXTINPUT: take_text(screen, event.text); return true;
    case SDL_MOUSEMOTION:
        send_mouse(screen, GUEST_MOUSE_MOTION, 0, {event.motion.x, event.motion.y});
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: send_button(screen, event.button); return true;
    case SDL_MOUSEWHEEL: send_wheel(screen, event.wheel); return true;
    default: return false;
    }
}

void release_guest_keys(State& screen) {
    for (const guest_event& event : screen.guest.held.release_all(locks_now())) send(screen, event);
}

void carry_untaken_keys(State& screen) {
    GuestView& guest = screen.guest;
    if (!guest.picture) return;
    guest.typing.settle(guest.queue, machine_caps(screen));
    guest.typing = GuestTyping{};
    std::vector<std::uint16_t> keys = untaken_keys(*guest.picture, guest.queue);
    // Keys typed before a close no longer count: the programs are quitting.
    if (screen.closed || keys.empty()) return;
    {
        screen::Locked lock(*screen.memory);
        for (std::uint16_t pair : keys) typeahead::push(screen.memory->keys, pair);
    }
    wake_all();
}

void send_waiting_events(State& screen) {
    if (screen.guest.picture && !screen.guest.queue.waiting.empty())
        send_waiting(*screen.guest.picture, screen.guest.queue);
}

void ask_guest_to_quit(State& screen) {
    if (screen.guest.picture) guest_ask_quit(screen.guest.picture);
}

} // namespace screen_process

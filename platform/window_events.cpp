// The window's events: key presses into the type-ahead buffer, Alt+Enter,
// exposure, and the user closing the window, which makes the program quit
// as if Esc and y were typed.
#include <algorithm>

#include "platform/dos_calls.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/video_backends.h"
#include "platform/window_internal.h"
#include "platform/window_keys.h"

namespace window {

namespace {

using machine::state;

// A polling loop sleeps at most this long, so a key or a drawing loop
// elsewhere is never held up noticeably.
constexpr std::uint64_t longest_wait_ms = 5;
// After the window is closed, the program has this long to end by itself.
constexpr std::uint64_t quit_grace_ms = 2000;

// Esc asks to quit, y confirms: every screen of the program ends that way.
constexpr machine::BiosKey quit_keys[] = {27 | 1 << 8, 'y' | 21 << 8};

void toggle_fullscreen() {
    bool fullscreen = (SDL_GetWindowFlags(current.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) remember_place();
    SDL_SetWindowFullscreen(current.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    current.needs_present = true;
}

void request_close() {
    if (current.closed) return;
    remember_place();
    SDL_HideWindow(current.window);
    current.closed = true;
    current.closed_at_ms = SDL_GetTicks64();
    // What was typed before no longer counts: the next key read is Esc.
    state.typeahead.clear();
    state.pending_scan = -1;
}

void on_key(const SDL_KeyboardEvent& event) {
    if (current.closed) return;
    window_keys::Press press = window_keys::press_from_sdl(event.keysym.sym, event.keysym.mod);
    switch (press.action) {
    case window_keys::Action::key:
        keyboard::push(keymap::bios_pair(press.key, state.caps_lock));
        break;
    case window_keys::Action::toggle_fullscreen:
        if (!event.repeat) toggle_fullscreen();
        break;
    case window_keys::Action::toggle_caps_lock:
        if (!event.repeat) state.caps_lock = !state.caps_lock;
        break;
    case window_keys::Action::none: break;
    }
}

void on_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: request_close(); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: current.needs_present = true; break;
    default: break;
    }
}

void handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: request_close(); break;
    case SDL_KEYDOWN: on_key(event.key); break;
    case SDL_WINDOWEVENT: on_window_event(event.window); break;
    default: break;
    }
}

void give_quit_key() {
    if (!keyboard::buffer_empty()) return;
    keyboard::push(quit_keys[current.quit_keys_given++ % 2]);
}

void end_if_overdue() {
    if (current.closed && SDL_GetTicks64() - current.closed_at_ms >= quit_grace_ms) dos::exit(0);
}

// Waits for the next event, or until a pending picture may be shown.
void wait_for_event() {
    std::uint64_t timeout = longest_wait_ms;
    if (picture_pending()) timeout = std::min(timeout, ms_until_frame());
    SDL_Event event;
    if (timeout > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(timeout))) handle(event);
}

} // namespace

} // namespace window

namespace video {

using window::current;

void window_pump(bool wait) {
    if (!current.window) return;
    window::end_if_overdue();
    if (wait && !current.closed) window::wait_for_event();
    for (SDL_Event event; SDL_PollEvent(&event);) window::handle(event);
    if (current.closed) window::give_quit_key();
    window::present_if_due();
}

void window_flush() {
    if (!current.window) return;
    if (window::picture_pending()) window::present();
}

} // namespace video

// What the desktop around the window says: the window manager and the
// frame it draws, the keyboard layout in force, the key events' places.
// X11 is asked directly where SDL's copy lags or says nothing; elsewhere
// SDL's own answers.
#pragma once

#include <optional>
#include <string>

#include "platform/screen_process/screen_state.h"

namespace screen_process {

// A window manager looks after the window (it draws frames, it makes a
// window full screen); without one the window is moved and sized by hand.
bool has_window_manager(SDL_Window* window);
// The frame the X window manager put around the window, read from the X
// server itself (SDL's own copy lags behind); nothing elsewhere.
std::optional<Frame> frame_extents(SDL_Window* window);
// Before the window is shown: the frame the X window manager will put
// around it, asked for (_NET_REQUEST_FRAME_EXTENTS) where the manager says it
// answers; nothing elsewhere.
std::optional<Frame> frame_to_come(SDL_Window* window);
// The desktop's keyboard layout in force now, as XKB names it ("de"): on X11
// the current group's, elsewhere the one the keymap's keys tell; empty when
// none is known.
std::string desktop_layout(SDL_Window* window);
// The Linux input code of an X key event (its keycode less 8), the key's
// place whatever the layout; -1 for any other message.
int input_code_of(const SDL_SysWMmsg* message);
// Asks the window manager to put the window's client area, not its frame,
// at the place it is created at (before it is shown).
void place_client_area(SDL_Window* window);

} // namespace screen_process

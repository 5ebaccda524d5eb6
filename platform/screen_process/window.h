// The window: made once, at the largest whole scale that fits with its
// frame, centred or at a given place; full screen with or without a window
// manager.
#pragma once

#include <optional>
#include <string>

#include "platform/screen_process/screen_state.h"

namespace screen_process {

// Opens the window (hidden until ready, then shown); false with a reason.
bool open_window(State& screen, std::string& failure);
void toggle_fullscreen(State& screen);
// Brings the window to the front with the focus, as a second start asks;
// on Wayland the start's activation token lets the compositor agree.
void raise_window(State& screen, const std::string& token);
// Writes the desktop's keyboard layout as it is now into the shared memory
// and counts the reads.
void note_desktop_layout(State& screen);
// Writes the windowed place and the full-screen state into the shared
// memory, for the next window of the session to open there.
void remember_place(State& screen);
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

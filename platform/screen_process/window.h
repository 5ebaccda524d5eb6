// The window: made once, at the largest whole scale that fits with its
// frame, centred or at a given place; full screen with or without a window
// manager.
#pragma once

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
} // namespace screen_process

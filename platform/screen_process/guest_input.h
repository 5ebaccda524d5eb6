// The window's keys and mouse while a DOS program's picture is on view:
// each press and release as the US key at its place, the mouse in the
// picture's pixels, into the guest picture's ring.
#pragma once

#include "platform/screen_process/screen_state.h"

namespace screen_process {

// Takes the window's input while the picture is on view; false for an
// event that stays ours (Alt+Enter, the window's own events).
bool guest_takes(State& screen, const SDL_Event& event);
// A release into the ring for every key pressed into it and still held.
void release_guest_keys(State& screen);
// The run is over: the presses the library never took go into our
// type-ahead buffer, for the program that reads next; the queue empties.
void carry_untaken_keys(State& screen);
// The events waiting for room in the ring go as far as it has room.
void send_waiting_events(State& screen);
// The window is closed: DOSBox is told to quit.
void ask_guest_to_quit(State& screen);

} // namespace screen_process

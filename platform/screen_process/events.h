// The main loop: SDL's events, the listener's messages and the few timed
// things (a pending frame, the cursor's blink, the grace after closing, the
// farewell), sleeping in SDL_WaitEvent in between.
#pragma once

#include "platform/screen_process/screen_state.h"

namespace screen_process {

[[noreturn]] void run(State& screen);
// Ends the process: every program's socket closes with it.
[[noreturn]] void end_now();

} // namespace screen_process

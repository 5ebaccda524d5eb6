// Showing the shared memory's picture: at most once a display frame, and
// never when nothing changed.
#pragma once

#include "platform/screen_process/screen_state.h"

namespace screen_process {

// Something on view differs from what the window shows.
bool picture_pending(const State& screen);
void present(State& screen);
// Milliseconds to wait before the next present or blink; -1: none is due.
long ms_until_next_show(const State& screen);
// Presents now when something is pending and a frame has passed.
void present_if_due(State& screen);

} // namespace screen_process

// The machine's clock: real in a window, virtual when headless.
#pragma once

#include <cstdint>

namespace machine {

// Milliseconds on the machine's clock (virtual: since config.clock_start).
std::int64_t clock_now_ms();
// Headless: moves the virtual clock forward to ms (never back).
void clock_advance_to(std::int64_t ms);

// Something was drawn or a delay passed: the next key poll is not part of a
// polling loop. A poll with no activity noted since the last one sleeps
// until a key comes (dos::kbhit): whatever a program does between polls
// that the user should see must note activity, or it waits for a key.
void note_activity();
// Whether anything was noted since the last call (or since the start).
bool take_activity();

} // namespace machine

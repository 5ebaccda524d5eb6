// The machine's clock: real in a window, virtual when headless.
#pragma once

#include <cstdint>

namespace machine {

// Milliseconds on the machine's clock (virtual: since config.clock_start).
std::int64_t clock_now_ms();
// Headless: moves the virtual clock forward to ms (never back).
void clock_advance_to(std::int64_t ms);

} // namespace machine

// The machine's DOS programs, assembled by the build from
// platform/dosbox/dos/ and written into each DOSBox run's work folder:
// BEFORE.COM shows our screen, keys and clock in DOSBox before the program
// runs, AFTER.COM records what the program left there, and WAIT.COM holds a
// kept DOSBox between programs.
#pragma once

#include <cstddef>

namespace guest_programs {

extern const unsigned char before_com[];
extern const std::size_t before_com_size;
extern const unsigned char after_com[];
extern const std::size_t after_com_size;
extern const unsigned char wait_com[];
extern const std::size_t wait_com_size;

} // namespace guest_programs

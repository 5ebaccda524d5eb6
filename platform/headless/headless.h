// The headless machine: keys from the key script, time from the virtual clock.
#pragma once

#include <string>

namespace headless {

// Reads and parses the key script of the machine file (headless only); a
// malformed script throws a Fault naming the script and the line.
void load_script();

// At a poll: types what is due into the type-ahead buffer and runs due
// directives. waiting: the poll may advance the clock to the next item.
// Ends the process with exit code 3 when the script has nothing left, and
// stops it (fault.h) at a snap that cannot be written.
void poll(bool waiting);
// Writes the page on view as an indexed PNG; throws a Fault (message only)
// when the file cannot be written.
void snap(const std::string& host_path);

} // namespace headless

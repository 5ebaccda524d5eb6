// How the machine refuses to start: a fault in the machine file, the key
// script or the session's start is thrown where it is found and told on one
// line by the start of the program, which then ends with exit code 2.
#pragma once

#include <functional>
#include <string>

namespace fault {

struct Fault {
    std::string file; // the file at fault; "" when the message says it all
    int line = 0;     // 0 when the fault is not on one line
    std::string message;
};

// Writes the fault on stderr as one line, its control bytes escaped, and ends
// the process with exit code 2.
[[noreturn]] void stop(const Fault& fault);

// Runs start; a Fault it throws stops the process as above.
void stop_at_fault(const std::function<void()>& start);

} // namespace fault

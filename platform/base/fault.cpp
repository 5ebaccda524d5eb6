/*
 * Turns a thrown Fault into one stderr line and exit code 2: stop_at_fault catches it, stop writes
 * it.
 */
#include "platform/base/fault.h"

#include <cstdio>

#include "platform/base/error_text.h"
#include "platform/dos_calls.h"

namespace fault {

void stop(const Fault& fault) {
    std::string text = fault.file.empty()
                           ? error_text::escaped(fault.message)
                           : error_text::located(fault.file, fault.line, fault.message);
    std::fprintf(stderr, "%s\n", text.c_str());
    dos::exit(2);
}

void stop_at_fault(const std::function<void()>& start) {
    // Only Fault is caught; another exception type passes on to the caller.
    try {
        start();
    } catch (const Fault& fault) {
        stop(fault);
    }
}

} // namespace fault

// The event trace: every process of a headless machine appends its events to
// one file, a whole line per write() so lines of several processes never mix.
#include "platform/session/trace.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/session/machine.h"

namespace machine {

namespace {

int trace_fd = -1;
std::string trace_program;

} // namespace

void trace_open(const std::string& program_name) {
    if (trace_fd >= 0 || !config.headless || config.trace.empty()) return;
    trace_fd = ::open(config.trace.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    trace_program = program_name;
}

void trace_event(const std::string& text) {
    if (trace_fd < 0) return;
    std::string line = trace_program + " " + text + "\n";
    while (::write(trace_fd, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

std::string trace_words(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty()) joined += ' ';
        bool blank = word.find_first_of(" \t") != std::string::npos;
        joined += blank ? "\"" + word + "\"" : word;
    }
    return joined;
}

} // namespace machine

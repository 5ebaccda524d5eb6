/*
 * Writes whole buffers to a descriptor, turns line feeds into CR LF pairs and searches PATH for an
 * executable file; the functions share no state.
 */
#include "platform/base/host_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace host_io {

bool write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        // A write may take only part: of 10 bytes with 4 taken, the next round offers the
        // remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

std::string with_crlf(std::string_view text) {
    std::string translated;
    translated.reserve(text.size() + text.size() / 16);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t line_feed = text.find('\n', at);
        if (line_feed == std::string_view::npos) line_feed = text.size();
        translated.append(text, at, line_feed - at);
        if (line_feed < text.size()) translated += "\r\n";
        // When no line feed was left this is size + 1, which ends the loop.
        at = line_feed + 1;
    }
    return translated;
}

std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        // After the last colon find gives npos, so min ends that folder at the text's end; end >
        // start below skips empty entries.
        std::size_t end = std::min(folders.find(':', start), folders.size());
        std::string candidate = folders.substr(start, end - start) + "/" + program;
        struct stat info;
        // A folder of that name is passed over, as the shell does.
        if (end > start && ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

} // namespace host_io

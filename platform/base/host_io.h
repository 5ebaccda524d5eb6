// Small host-descriptor helpers the platform's files share.
#pragma once

#include <string>
#include <string_view>

namespace host_io {

// Host descriptors for a child's standard input and output; -1 inherits.
struct Redirect {
    int input = -1;
    int output = -1;
};

// Writes every byte to a host descriptor, again after an interrupt; false
// when the descriptor takes no more.
bool write_fully(int fd, std::string_view bytes);
// Text as a DOS text file holds it: every '\n' after a '\r'.
std::string with_crlf(std::string_view text);
// The path of an executable program (a file, not a folder) of that name in a
// folder of the host's PATH, the first found; empty when there is none.
std::string find_on_path(const std::string& program);

} // namespace host_io

// The pure parts of batch files: one line out of the bytes read at an
// offset, and %-substitution.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command/shell.h"

namespace command {

// The line at the start of bytes (read from offset): up to LF or byte 26,
// CR bytes dropped. None at the end of the file (no bytes, or byte 26 first).
std::optional<BatchLine> split_batch_line(std::string_view bytes, long offset);

// %0-%9 from args, %NAME% from the environment, %% as %.
std::string substitute(const Shell& shell, const std::string& line,
                       const std::vector<std::string>& args);

} // namespace command

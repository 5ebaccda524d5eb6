// One-line error messages that quote outside input (a machine file, a key
// script, a host path): the terminal must see its control bytes as text.
#pragma once

#include <string>
#include <string_view>

namespace error_text {

// text with every control byte (0 to 31 and 127) written as \xHH.
std::string escaped(std::string_view text);

// "file:line: fault" (no ":line" when line is 0), escaped.
std::string located(std::string_view file, int line, std::string_view fault);

} // namespace error_text

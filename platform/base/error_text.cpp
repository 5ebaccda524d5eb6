/*
 * Builds one-line messages: located joins file, line and fault first and escapes the result as a
 * whole, so a newline inside a file name comes out as \x0a.
 */
#include "platform/base/error_text.h"

#include <cstdio>

namespace error_text {

std::string escaped(std::string_view text) {
    std::string shown;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) {
            shown += c;
            continue;
        }
        // Room for the backslash, the x, two digits and the terminator.
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", byte);
        shown += code;
    }
    return shown;
}

std::string located(std::string_view file, int line, std::string_view fault) {
    std::string text(file);
    if (line > 0) text += ":" + std::to_string(line);
    return escaped(text + ": " + std::string(fault));
}

} // namespace error_text

// Comparing words of the machine's own languages (machine file, key script,
// command lines), where ASCII letters match in either case.
#pragma once

#include <cctype>
#include <string_view>

namespace text {

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace text

// ASCII case for the machine's own texts: DOS names and paths, and the words
// of its languages (machine file, key script, command lines). Only a to z
// and A to Z change; every other byte, code page 437's letters too, stays.
#pragma once

#include <string>
#include <string_view>

namespace text {

constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = ascii_upper(c);
    return result;
}

inline std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = ascii_lower(c);
    return result;
}

// What separates the words of a command line.
constexpr bool blank(char c) {
    return c == ' ' || c == '\t';
}

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

} // namespace text

/*
 * Turns patterns and names into the same fixed 11-byte form, so that matching is one pass over
 * bytes with no backtracking. Text is split at its first dot, and each half is filled separately
 * over a field of blanks.
 */
#include "platform/dos/wildcard.h"
#include "platform/base/text_case.h"

#include <cstring>

namespace wildcard {
namespace {

// Fills one part (name or extension) from text; returns where text stopped.
std::size_t fill_part(std::string_view text, std::size_t at, char* part, std::size_t length) {
    std::size_t filled = 0;
    for (; at < text.size() && text[at] != '.'; ++at) {
        if (text[at] == '*') {
            std::memset(part + filled, '?', length - filled);
            filled = length;
        } else if (filled < length) {
            part[filled++] = text::ascii_upper(text[at]);
        }
    }
    return at;
}

} // namespace

Template to_template(std::string_view text) {
    Template result;
    std::memset(result.bytes, ' ', sizeof result.bytes);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Taken before the split, which would stop at the leading dot and leave both as eleven blanks.
    if (text == "." || text == "..") {
        std::memcpy(result.bytes, text.data(), text.size());
        return result;
    }
    std::size_t at = fill_part(text, 0, result.bytes, 8);
    if (at < text.size()) fill_part(text, at + 1, result.bytes + 8, 3);
    return result;
}

// A '?' also matches the blank padding, so "A?" selects "A"; in name it is an ordinary byte.
bool matches(const Template& pattern, const Template& name) {
    for (std::size_t i = 0; i < sizeof pattern.bytes; ++i)
        if (pattern.bytes[i] != '?' && pattern.bytes[i] != name.bytes[i]) return false;
    return true;
}

bool wildcard_match(std::string_view pattern, std::string_view dos_name) {
    return matches(to_template(pattern), to_template(dos_name));
}

} // namespace wildcard

// DOS wildcards: a pattern and a name are compared in their 11-byte form,
// eight name bytes and three extension bytes padded with blanks.
#pragma once

#include <string_view>

namespace wildcard {

struct Template {
    char bytes[11]; // name then extension, blank padded; '?' matches any byte
};

// The 11-byte form of a pattern or a DOS name: upper case, trailing blanks
// dropped, the extension after the first dot, a '*' filling the rest of its
// part with '?' (later bytes of that part ignored), longer parts cut. "."
// and ".." stay themselves. A pattern without a dot has a blank extension,
// so "*" matches what "*." matches: names without an extension.
Template to_template(std::string_view text);

bool matches(const Template& pattern, const Template& name);

// Whether dos_name is selected by pattern.
bool wildcard_match(std::string_view pattern, std::string_view dos_name);

} // namespace wildcard

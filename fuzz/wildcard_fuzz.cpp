// DOS wildcard matching over any pattern and name (split at the first NUL):
// templates are upper case, matching ignores case and trailing blanks, and a
// valid 8.3 name is matched by itself, by "*.*" and by itself with any of
// its characters turned into '?'.
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/dos/names.h"
#include "platform/dos/wildcard.h"

namespace {

std::string flip_case(std::string_view text) {
    std::string flipped(text);
    for (char& c : flipped) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return flipped;
}

void check_template(std::string_view text) {
    wildcard::Template form = wildcard::to_template(text);
    for (char c : form.bytes) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
}

void check_valid_name(const std::string& name, std::string_view mask) {
    FUZZ_CHECK(wildcard::wildcard_match(name, name));
    FUZZ_CHECK(wildcard::wildcard_match("*.*", name));
    FUZZ_CHECK(wildcard::wildcard_match("????????.???", name));
    std::string masked = name;
    for (std::size_t i = 0; i < masked.size() && i < mask.size(); ++i)
        if ((mask[i] & 1) && masked[i] != '.') masked[i] = '?';
    FUZZ_CHECK(wildcard::wildcard_match(masked, name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\0');
    std::string_view pattern = input.substr(0, cut);
    std::string name(cut == std::string_view::npos ? "" : input.substr(cut + 1));
    check_template(pattern);
    check_template(name);
    bool matched = wildcard::wildcard_match(pattern, name);
    FUZZ_CHECK(wildcard::wildcard_match(flip_case(pattern), name) == matched);
    FUZZ_CHECK(wildcard::wildcard_match(pattern, flip_case(name)) == matched);
    FUZZ_CHECK(wildcard::wildcard_match(std::string(pattern) + "   ", name + " ") == matched);
    if (names::valid_83(name)) check_valid_name(name, pattern);
    return 0;
}

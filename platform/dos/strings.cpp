// The DOS run-time's own string functions: in place, ASCII letters only, so
// code page 437 bytes above 127 are never changed.
#include <cstddef>

#include "platform/base/text_case.h"
#include "platform/dos_calls.h"

namespace {

template <typename Fold> char* fold_in_place(char* text, Fold fold) {
    for (char* p = text; *p; ++p) *p = fold(*p);
    return text;
}

} // namespace

char* dos::strlwr(char* text) {
    return fold_in_place(text, text::ascii_lower);
}

char* dos::strupr(char* text) {
    return fold_in_place(text, text::ascii_upper);
}

int dos::strnicmp(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(text::ascii_upper(a[i]));
        auto cb = static_cast<unsigned char>(text::ascii_upper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

char* dos::strset(char* text, int ch) {
    for (char* p = text; *p; ++p) *p = static_cast<char>(ch);
    return text;
}

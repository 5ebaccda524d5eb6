// The DOS run-time's string functions: ASCII-only case folding in place,
// the bounded case-blind comparison the catalogue sorts with, and filling.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_calls.h"

namespace {

struct FoldCase {
    std::string text, lower, upper;
};

TEST(Strings, FoldOnlyAsciiLettersInPlace) {
    const FoldCase cases[] = {
        {"Roamer.CFG", "roamer.cfg", "ROAMER.CFG"},
        {"a1_~{}[]@`", "a1_~{}[]@`", "A1_~{}[]@`"},          // neighbours of the letters stay
        {"\x80\x9a\xe1z", "\x80\x9a\xe1z", "\x80\x9a\xe1Z"}, // code page 437 bytes stay
        {"", "", ""},
    };
    for (const FoldCase& c : cases) {
        std::string lower = c.text, upper = c.text;
        EXPECT_EQ(dos::strlwr(lower.data()), lower.data()) << "returns its argument";
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(dos::strupr(upper.data()), upper.data());
        EXPECT_EQ(upper, c.upper);
    }
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

struct CompareCase {
    const char *a, *b;
    std::size_t n;
    int sign;
};

TEST(Strings, StrnicmpFoldsToUpperAndComparesUnsigned) {
    const CompareCase cases[] = {
        {"abc.txt", "ABC.TXT", 12, 0},
        {"abc.txt", "ABD.TXT", 12, -1},
        {"ABC", "ABC.TXT", 12, -1}, // the shorter name ends first
        {".", "..", 12, -1},
        {"..", "0", 12, -1},                       // '.' 46 < '0' 48
        {"Z", "_", 12, -1},                        // folded to upper: 'Z' 90 < '_' 95
        {"z", "[", 12, -1},                        // 'Z' 90 < '[' 91, though 'z' is 122
        {"\x80", "z", 12, 1},                      // unsigned: 128 after letters
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKLX", 12, 0}, // only n characters count
        {"abc", "abd", 2, 0},
        {"x", "y", 0, 0},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(sign(dos::strnicmp(c.a, c.b, c.n)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(sign(dos::strnicmp(c.b, c.a, c.n)), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(Strings, StrsetFillsUpToTheTerminator) {
    char text[] = "abc\0de";
    EXPECT_EQ(dos::strset(text, '*'), text);
    EXPECT_EQ(std::string(text, 6), std::string("***\0de", 6));
}

} // namespace

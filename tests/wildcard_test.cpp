// DOS wildcard matching: the 11-byte form of pattern and name.
#include "platform/dos/wildcard.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(Wildcard, MatchesAsDosFindFirstDoes) {
    const Case cases[] = {
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"*.", ".", true},
        {"*.", "..", true},
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"*.*", "README", true},
        {"*.*", "README.TXT", true},
        {"*.*", "..", true},
        {"*.*  ", "A.B", true},
        {"*.*  ", "A", true}, // trailing blanks ignored
        {"*.EX*", "PLAY.EXE", true},
        {"*.ex*", "PLAY.EX", true},
        {"*.EX*", "PLAY.E", false},
        {"*.EX*", "PLAY", false},
        {"A*B.TXT", "AXYZ.TXT", true}, // characters after '*' in a part are ignored
        {"A*B.TXT", "A.TXT", true},
        {"A*B.TXT", "B.TXT", false},
        {"?", "A", true},
        {"?", "AB", false},
        {"?", "A.TXT", false},
        {"??", "A", true}, // '?' matches the blank padding
        {"????????.???", "ABCDEFGH.IJK", true},
        {"????????.???", "A", true},
        {"*.exe", "play.EXE", true},
        {"*.EXE", "PLAY.EXE", true},
        {"*.EXE", "PLAY.EXX", false},
        {"PLAY.EXE", "PLAY.EXE", true},
        {"PLAY.EXE", "PLAYS.EXE", false},
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true}, // cut to 8.3
        {"*.*x", "A.BCD", true},                  // a filter left with bytes after its '*'
        {"*.*xe", "A", true},
        {"", "A", false},
        {".", ".", true},
        {".", "..", false},
    };
    // The brackets in the message make trailing blanks in a pattern visible.
    for (const Case& test : cases)
        EXPECT_EQ(wildcard::wildcard_match(test.pattern, test.name), test.matches)
            << "pattern [" << test.pattern << "] name [" << test.name << "]";
}

// Eight bytes of name and three of extension, without the dot and in upper case: "ab.c" gives AB,
// six blanks, C, two blanks. The length 11 is passed explicitly, so the check doesn't depend on a
// terminating zero.
TEST(Wildcard, TemplatesArePaddedWithBlanks) {
    wildcard::Template name = wildcard::to_template("ab.c");
    EXPECT_EQ(std::string(name.bytes, 11), "AB      C  ");
    wildcard::Template star = wildcard::to_template("a*.t*");
    EXPECT_EQ(std::string(star.bytes, 11), "A???????T??");
}

} // namespace

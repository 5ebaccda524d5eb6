#include "browser/catalogue.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

int compare(const char* a, const char* b) {
    char left[name_size] = {}, right[name_size] = {};
    std::strncpy(left, a, name_size - 1);
    std::strncpy(right, b, name_size - 1);
    return sign(compare_names(left, right));
}

struct Order {
    const char* first;
    const char* second;
    int expected; // -1: first sorts ahead, 0: equal
};

TEST(CompareNames, FollowsTheUpperCaseByteOrder) {
    const Order cases[] = {
        {".", "..", -1},            // a name ahead of a longer one it begins
        {"..", "123", -1},          // '.' (46) ahead of digits
        {"123", "ABC", -1},         // digits ahead of letters
        {"ZIP", "_WORK", -1},       // '_' (95) is above 'Z' (90)
        {"ZIP", "[A]", -1},         // '[' (91) too
        {"ABC", "ABC.TXT", -1},     // the shorter name ends first
        {"abc.txt", "ABD.TXT", -1}, // case does not count
        {"readme.txt", "README.TXT", 0},
        {"ZZZ",
         "\x80"
         "AB",
         -1},              // bytes of 128 and up last (unsigned)
        {"!OLD", ".", -1}, // '!' (33) ahead of '.'
        {"A", "a", 0},
        {"", "A", -1}, // the empty slot 0 ahead of everything
        {"b", "A", 1},
        {"`", "z", 1}, // '`' (96) is not folded, 'z' becomes 90
    };
    for (const Order& c : cases) {
        EXPECT_EQ(compare(c.first, c.second), c.expected) << c.first << " vs " << c.second;
        EXPECT_EQ(compare(c.second, c.first), -c.expected) << c.second << " vs " << c.first;
    }
}

TEST(CompareNames, LooksAtTwelveBytesAtMost) {
    // Two 13-byte slots without terminators in their first 12 bytes, which
    // differ only in the 13th: equal.
    char a[name_size + 1], b[name_size + 1];
    std::memset(a, 'X', sizeof a);
    std::memset(b, 'X', sizeof b);
    a[12] = 'A';
    b[12] = 'B';
    EXPECT_EQ(compare_names(a, b), 0);
}

// Fills slots 1.. with the given names (directories first) and runs the
// subdirectory fix-up.
std::vector<std::string> fix_up(const std::vector<std::string>& dirs,
                                const std::vector<std::string>& files) {
    std::memset(&catalogue, 0, sizeof catalogue);
    int slot = 1;
    for (const std::string& d : dirs) {
        std::strcpy(catalogue.names[slot], d.c_str());
        catalogue.attributes[slot++] = directory_attribute;
    }
    for (const std::string& f : files) {
        std::strcpy(catalogue.names[slot], f.c_str());
        catalogue.attributes[slot++] = 0x20;
    }
    catalogue.total = static_cast<std::int16_t>(slot - 1);
    put_dot_entries_first(static_cast<int>(dirs.size()));
    std::vector<std::string> out;
    for (int i = 1; i <= catalogue.total; ++i) out.push_back(catalogue.names[i]);
    return out;
}

using Names = std::vector<std::string>;

TEST(DotEntries, GoFirstWithEveryDirectoryKept) {
    struct Case {
        Names dirs, files, expected;
    } cases[] = {
        {{".", "..", "GAMES"}, {"a.txt"}, {".", "..", "GAMES", "a.txt"}},
        {{"!OLD", "#TMP", ".", "..", "GAMES"}, {}, {".", "..", "!OLD", "#TMP", "GAMES"}},
        {{"$X", ".", "..", "A"}, {"b.exe"}, {".", "..", "$X", "A", "b.exe"}},
        // A file system without dot entries: two more slots, files shift.
        {{"A", "B"}, {"c.txt"}, {".", "..", "A", "B", "c.txt"}},
        {{}, {}, {".", ".."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fix_up(c.dirs, c.files), c.expected);
        int directories = static_cast<int>(c.expected.size() - c.files.size());
        for (int slot = 1; slot <= catalogue.total; ++slot)
            EXPECT_EQ(catalogue.attributes[slot] == directory_attribute, slot <= directories)
                << "slot " << slot;
    }
}

TEST(DotEntries, AFullTableLosesOnlyWhatNoLongerFits) {
    Names dirs{"!A", ".", ".."};
    Names files;
    for (int i = 0; i < 457; ++i) files.push_back("f" + std::to_string(i));
    Names out = fix_up(dirs, files); // 460 entries: the dots only move
    ASSERT_EQ(out.size(), 460u);
    EXPECT_EQ(out[0], ".");
    EXPECT_EQ(out[2], "!A");
    EXPECT_EQ(out[459], "f456");

    Names no_dots;
    for (int i = 0; i < 460; ++i) no_dots.push_back("D" + std::to_string(1000 + i));
    out = fix_up(no_dots, {}); // no room for two more: the last two directories go
    ASSERT_EQ(out.size(), 460u);
    EXPECT_EQ(out[1], "..");
    EXPECT_EQ(out[2], "D1000");
    EXPECT_EQ(out[459], "D1457");
}

} // namespace

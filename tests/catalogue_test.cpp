// The settings first: the DOS names they bring meet none of the host's yet.
#include "browser/catalogue.h"
#include "control/settings.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text_case.h"
#include "platform/dos/attributes.h"
#include "platform/dos/names.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "tests/support/temp_drives.h"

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
    EXPECT_EQ(out[459], "f456"); // 3 directories and files f0 to f456 fill 460 slots

    Names no_dots;
    for (int i = 0; i < 460; ++i) no_dots.push_back("D" + std::to_string(1000 + i));
    out = fix_up(no_dots, {}); // no room for two more: the last two directories go
    ASSERT_EQ(out.size(), 460u);
    EXPECT_EQ(out[1], "..");
    EXPECT_EQ(out[2], "D1000");
    EXPECT_EQ(out[459], "D1457"); // 458 slots behind the dots: D1000 to D1457
}

} // namespace

// ---- Listing a folder on the machine ----

namespace listing {

namespace fs = std::filesystem;
namespace values = dos_values;

// The alias of a host name that holds no valid 8.3 name and no extension:
// its first four valid characters, '~', and the FNV-1a 32-bit hash of the
// whole name modulo 36^3 in three base-36 digits.
std::string alias_of(const std::string& host_name, const std::string& first_four) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : host_name) hash = (hash ^ c) * 16777619u;
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned value = hash % (36 * 36 * 36);
    return first_four + "~" + digits[value / 1296] + digits[value / 36 % 36] + digits[value % 36];
}

// A folder of every kind of entry the listing tells apart; C:\MIX.
class Listing : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* dir :
             {"MIX/GAMES", "MIX/hiddir", "MIX/.cache", "MIX/arch", "MIX/old.dir", "MIX/Tools"})
            drives.dir('C', dir);
        for (const char* file : {"MIX/README", "MIX/notes.txt", "MIX/secret.txt", "MIX/.profile",
                                 "MIX/sys", "MIX/ro.txt", "MIX/plain0.txt", "MIX/data.bin"})
            drives.file('C', file, "x");
        fs::path mix = drives.host('C') / "MIX";
        xattrs = attributes::xattrs_supported(mix.string());
        attributes::set((mix / "hiddir").string(), values::attr_hidden);
        attributes::set((mix / "arch").string(), values::attr_arch);
        attributes::set((mix / "secret.txt").string(), values::attr_hidden);
        attributes::set((mix / "sys").string(), values::attr_system);
        attributes::set((mix / "plain0.txt").string(), 0);
        fs::permissions(mix / "ro.txt", fs::perms::owner_write, fs::perm_options::remove);
        ASSERT_EQ(dos::chdir("C:\\MIX"), 0);
    }
    void TearDown() override { dos::harderr(nullptr); }

    // "NAME attribute" for slots 1 to total. The sorts move names only, so an
    // attribute stays in the slot its entry was found in (host order): the
    // attributes are told apart from the names, as a sorted set.
    std::pair<std::vector<std::string>, std::multiset<int>> listed(const char* filter,
                                                                   int show_hidden) {
        std::strcpy(settings.filter, filter);
        settings.show_hidden = static_cast<std::int16_t>(show_hidden);
        build_catalogue();
        std::vector<std::string> names;
        std::multiset<int> attributes;
        for (int slot = 1; slot <= catalogue.total; ++slot) {
            names.emplace_back(catalogue.names[slot]);
            attributes.insert(catalogue.attributes[slot]);
        }
        return {names, attributes};
    }

    testsupport::TempDrives drives;
    bool xattrs = false;
};

// Directories: only names without an extension whose attribute is 16 alone
// (hiddir is hidden, .cache a dot-entry and so hidden, arch carries the
// archive bit, old.dir has an extension). Files: lower case, sorted, hidden
// and system ones left out unless asked; a file without the attribute is
// archive (32), ro.txt read-only too (33), plain0.txt stored as 0, hidden
// files 2 (secret.txt, stored) and 34 (.profile: a dot-file, archive).
TEST_F(Listing, KeepsTheNamesAttributesAndOrderOfEachKindOfEntry) {
    if (!xattrs) GTEST_SKIP() << "the file system keeps no user attributes";
    const std::string profile = text::lower(alias_of(".profile", "PROF"));
    const std::vector<std::string> dirs = {".", "..", "GAMES", "TOOLS"};
    const std::multiset<int> dir_bits = {16, 16, 16, 16};
    const struct {
        const char* filter;
        int show_hidden;
        std::vector<std::string> files;
        std::multiset<int> file_bits;
    } cases[] = {
        {"*.*",
         0,
         {"data.bin", "notes.txt", "plain0.txt", "readme", "ro.txt"},
         {0, 32, 32, 32, 33}},
        {"*.*",
         1,
         {"data.bin", "notes.txt", "plain0.txt", profile, "readme", "ro.txt", "secret.txt"},
         {0, 2, 32, 32, 32, 33, 34}},
        {"*.TXT", 0, {"notes.txt", "plain0.txt", "ro.txt"}, {0, 32, 33}},
        {"*.TXT", 1, {"notes.txt", "plain0.txt", "ro.txt", "secret.txt"}, {0, 2, 32, 33}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected = dirs;
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        std::multiset<int> bits = dir_bits;
        bits.insert(c.file_bits.begin(), c.file_bits.end());
        // A first listing, as in a new process, and one from the names kept.
        names::clear_cache();
        EXPECT_EQ(listed(c.filter, c.show_hidden), std::make_pair(expected, bits))
            << c.filter << " " << c.show_hidden;
        EXPECT_EQ(listed(c.filter, c.show_hidden), std::make_pair(expected, bits))
            << c.filter << " " << c.show_hidden;
    }
}

} // namespace listing

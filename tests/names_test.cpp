// DOS names of host directories: kept 8.3 names, hashed aliases, collisions,
// crowded directories, and the cached listing behind them.
#include "platform/dos/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string_view>

#include "tests/support/temp_drives.h"

namespace {

namespace fs = std::filesystem;

std::string assigned(const std::vector<std::string>& host_names, const std::string& which) {
    auto names = names::assign(host_names);
    auto at = std::find(host_names.begin(), host_names.end(), which);
    return names[static_cast<std::size_t>(at - host_names.begin())];
}

TEST(Names, Valid83) {
    const std::pair<const char*, bool> cases[] = {
        {"README.TXT", true}, {"readme.txt", true}, {"A", true},          {"12345678.123", true},
        {"!#$%&'()", true},   {"-@^_{}~`.X", true}, {"123456789", false}, {"A.1234", false},
        {"A.B.C", false},     {".A", false},        {"A.", false},        {"", false},
        {"A B", false},       {"A+B", false},       {"A*", false},        {"\xc3\x9c", false},
    };
    for (auto [name, valid] : cases) EXPECT_EQ(names::valid_83(name), valid) << name;
}

// FNV-1a 32-bit: h = 0x811C9DC5; per byte h = (h ^ byte) * 16777619 mod 2^32.
// "a+b": 0x811C9DC5 ^ 0x61 = 0x811C9DA4, * 16777619 -> 0xE40C292C;
//        ^ 0x2B -> 0xE40C2907, * 16777619 -> 0x06249605;
//        ^ 0x62 -> 0x06249667, * 16777619 -> 0x1298C425 = 312001573.
// 312001573 mod 46656 = 12901 = 9 * 1296 + 33 * 36 + 13 -> digits "9YD".
TEST(Names, AliasesFromTheHashOfTheWholeHostName) {
    const std::pair<const char*, const char*> cases[] = {
        {"a+b", "AB~9YD"},                 // no dot: the whole name, no extension
        {".profile", "PROF~W6A"},          // only dot first: the whole name
        {"archive.tar.gz", "ARCH~BY7.GZ"}, // base before the last dot
        {"\xc3\x9c"
         "ber.txt",
         "BER~KQ1.TXT"}, // bytes of 128 and above never appear
        {"...", "~049"}, // no valid character: empty prefix
        {"long file name.html", nullptr},
    };
    for (auto [host, alias] : cases) {
        std::string name = names::assign({host})[0];
        if (alias) {
            EXPECT_EQ(name, alias) << host;
        }
        EXPECT_TRUE(names::valid_83(name)) << host;
    }
    EXPECT_EQ(names::assign({"long file name.html"})[0].substr(0, 5), "LONG~");
    EXPECT_EQ(names::assign({"long file name.html"})[0].substr(8), ".HTM");
}

TEST(Names, CaseTwinsLeaveTheNameToTheFirstInByteOrder) {
    // 'E' (0x45) sorts before 'e' (0x65): README.TXT < ReadMe.Txt < readme.txt.
    std::vector<std::string> host = {"readme.txt", "ReadMe.Txt", "README.TXT", "other.txt"};
    EXPECT_EQ(assigned(host, "README.TXT"), "README.TXT");
    EXPECT_EQ(assigned(host, "ReadMe.Txt"), "READ~HUP.TXT"); // FNV-1a mod 46656 = 23137
    EXPECT_EQ(assigned(host, "readme.txt"), "READ~BGH.TXT"); // 14849
    EXPECT_EQ(assigned(host, "other.txt"), "OTHER.TXT");
}

TEST(Names, CollidingAliasesAreHashedAgain) {
    // Both hashes leave 46656 a remainder written "FS7" (found by trying
    // "collide N.txt" for N = 0, 1, ...); the second in byte order is hashed
    // again as "collide 86.txt1", giving "X42"; "collide 68.txt1" gives "SPU".
    std::vector<std::string> host = {"collide 86.txt", "collide 68.txt"};
    EXPECT_EQ(assigned(host, "collide 68.txt"), "COLL~FS7.TXT");
    EXPECT_EQ(assigned(host, "collide 86.txt"), "COLL~X42.TXT");
    // A kept 8.3 name wins over an alias that would match it.
    host.push_back("COLL~FS7.TXT");
    EXPECT_EQ(assigned(host, "COLL~FS7.TXT"), "COLL~FS7.TXT");
    EXPECT_EQ(assigned(host, "collide 68.txt"), "COLL~SPU.TXT");
    EXPECT_EQ(assigned(host, "collide 86.txt"), "COLL~X42.TXT");
}

TEST(Names, AFullHashSpaceWidensToFourDigits) {
    // Kept 8.3 names take every three-digit alias "FULL~000.TXT" ... "FULL~ZZZ.TXT"
    // (36^3 = 46656 of them), so all 46656 tries of "full house.txt" collide.
    // Try 46656 widens to four digits after three characters: FNV-1a of
    // "full house.txt46656" = 0x0D5427C1 = 223619009; mod 36^4 = 230081
    // = 4 * 46656 + 33 * 1296 + 19 * 36 + 5 -> digits "4XJ5".
    constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> host;
    for (char a : std::string_view(digits))
        for (char b : std::string_view(digits))
            for (char c : std::string_view(digits))
                host.push_back(std::string("FULL~") + a + b + c + ".TXT");
    host.push_back("full house.txt");
    EXPECT_EQ(assigned(host, "full house.txt"), "FUL~4XJ5.TXT");
    EXPECT_EQ(assigned(host, "FULL~ZZZ.TXT"), "FULL~ZZZ.TXT");
}

// Awkward host names, and a crowd sharing prefix and extension.
std::vector<std::string> awkward_names(int crowd) {
    std::vector<std::string> names = {
        "new\nline",
        "tab\there.txt",
        "\x01\x02\x03",
        "bad\xff\xfe utf8.txt",
        std::string(255, 'x'),
        std::string(253, 'y') + ".c",
        "...",
        "..x",
        ".",
        "..",
        "....txt",
        ".hidden",
        "Case.Txt",
        "CASE.TXT",
        "case.txt",
        "space name",
        "trailing.",
        "UPPER.TXT",
        "lower.txt",
        "a.b.c.d",
        "~",
        "~049",
        "\xc3\xa9t\xc3\xa9.doc",
    };
    // Host directories cannot hold "." and ".." as entries.
    std::erase_if(names, [](const std::string& n) { return n == "." || n == ".."; });
    for (int i = 0; i < crowd; ++i) names.push_back("crowded name " + std::to_string(i) + ".dat");
    return names;
}

void expect_good_names(const std::vector<std::string>& host, const std::vector<std::string>& dos) {
    ASSERT_EQ(host.size(), dos.size());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < dos.size(); ++i) {
        EXPECT_TRUE(names::valid_83(dos[i])) << "[" << dos[i] << "] for [" << host[i] << "]";
        EXPECT_EQ(dos[i], names::assign({dos[i]})[0]) << "not upper case: " << dos[i];
        EXPECT_TRUE(seen.insert(dos[i]).second) << "duplicate " << dos[i];
    }
}

TEST(Names, EveryNameIsValidUniqueAndIndependentOfOrder) {
    std::vector<std::string> host = awkward_names(1500);
    std::vector<std::string> dos = names::assign(host);
    expect_good_names(host, dos);
    EXPECT_EQ(names::assign(host), dos);

    std::vector<std::size_t> order(host.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<std::string> shuffled;
    for (std::size_t i : order) shuffled.push_back(host[i]);
    std::vector<std::string> shuffled_dos = names::assign(shuffled);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(shuffled_dos[i], dos[order[i]]);
}

TEST(Names, CrowdedGroupsUseMoreHashDigits) {
    // 1,500 names: 36^3 = 46656 >= 8 * 1500, so still "CROW~XYZ.DAT".
    std::vector<std::string> host = awkward_names(1500);
    EXPECT_EQ(assigned(host, "crowded name 7.dat").substr(0, 5), "CROW~");
    // 6,000 names: 36^3 < 48000 <= 36^4, so four digits after three characters.
    host = awkward_names(6000);
    std::vector<std::string> dos = names::assign(host);
    expect_good_names(host, dos);
    std::string name = assigned(host, "crowded name 7.dat");
    EXPECT_EQ(name.substr(0, 4), "CRO~");
    EXPECT_EQ(name.size(), std::string("CRO~1234.DAT").size());
    // Names outside the crowd keep the usual form.
    EXPECT_EQ(assigned(host, "space name").substr(0, 5), "SPAC~");
}

class NamesOnDisk : public ::testing::Test {
  protected:
    testsupport::TempDrives drives;
    fs::path c = drives.host('C');
};

TEST_F(NamesOnDisk, EveryAliasResolvesBackToItsHostEntry) {
    std::vector<std::string> host = awkward_names(1200);
    for (const std::string& name : host) std::ofstream(c / name) << name;
    fs::create_directory(c / "a directory.d");
    const names::Directory* listing = names::read_directory(c.string(), true);
    ASSERT_NE(listing, nullptr);
    ASSERT_EQ(listing->entries.size(), host.size() + 1);
    std::vector<std::string> listed_host, listed_dos;
    for (const names::Entry& entry : listing->entries) {
        listed_host.push_back(entry.host_name);
        listed_dos.push_back(entry.dos_name);
    }
    expect_good_names(listed_host, listed_dos);
    for (const names::Entry& entry : listing->entries) {
        std::string lower = entry.dos_name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(names::find(*listing, lower), &entry) << entry.dos_name;
        EXPECT_EQ(entry.d_type, entry.host_name == "a directory.d" ? DT_DIR : DT_REG);
    }
    EXPECT_EQ(names::find(*listing, "NO.SUCH"), nullptr);
    EXPECT_EQ(names::find(*listing, "FAR TOO LONG NAME"), nullptr);

    // A new process (an empty cache) sees the same names.
    names::clear_cache();
    const names::Directory* again = names::read_directory(c.string(), true);
    ASSERT_EQ(again->entries.size(), listed_dos.size());
    for (std::size_t i = 0; i < listed_dos.size(); ++i)
        EXPECT_EQ(again->entries[i].dos_name, listed_dos[i]);
}

TEST_F(NamesOnDisk, ListsEveryEntryOfADirectoryLargerThanAHostNameBlock) {
    // 700 names of 250 bytes and more, a tenth of them directories: about
    // 180,000 bytes of host names, past the ends of two 64 KiB blocks.
    std::map<std::string, unsigned char> made;
    for (int i = 0; i < 700; ++i) {
        std::string name = std::string(245, 'n') + std::to_string(i) + ".dat";
        if (i % 10 == 0) {
            fs::create_directory(c / name);
        } else {
            std::ofstream(c / name) << "x";
        }
        made[name] = i % 10 == 0 ? DT_DIR : DT_REG;
    }
    const names::Directory* listing = names::read_directory(c.string(), true);
    ASSERT_NE(listing, nullptr);
    std::map<std::string, unsigned char> listed;
    for (const names::Entry& entry : listing->entries) listed[entry.host_name] = entry.d_type;
    EXPECT_EQ(listed, made);
    EXPECT_GT(listing->host_name_blocks.size(), 2u);
}

TEST_F(NamesOnDisk, ListsOnlyFilesAndDirectoriesSymlinksAsTheirTargets) {
    std::ofstream(c / "file.txt") << "x";
    fs::create_directory(c / "dir");
    fs::create_symlink("file.txt", c / "tofile");
    fs::create_directory_symlink("dir", c / "todir");
    fs::create_symlink("nowhere", c / "broken");
    fs::create_symlink("self", c / "self");
    ASSERT_EQ(mkfifo((c / "fifo").c_str(), 0600), 0);
    const names::Directory* listing = names::read_directory(c.string(), true);
    ASSERT_NE(listing, nullptr);
    std::map<std::string, unsigned char> listed;
    for (const names::Entry& entry : listing->entries) listed[entry.dos_name] = entry.d_type;
    std::map<std::string, unsigned char> expected = {
        {"FILE.TXT", DT_REG}, {"DIR", DT_DIR}, {"TOFILE", DT_REG}, {"TODIR", DT_DIR}};
    EXPECT_EQ(listed, expected);
}

TEST_F(NamesOnDisk, ChangesAreSeenThroughTheCache) {
    std::ofstream(c / "first.txt") << "x";
    ASSERT_EQ(names::read_directory(c.string(), true)->entries.size(), 1u);
    // Within the same time stamp tick as the read: the listing is not trusted.
    std::ofstream(c / "second.txt") << "x";
    ASSERT_EQ(names::read_directory(c.string(), true)->entries.size(), 2u);
    fs::remove(c / "first.txt");
    const names::Directory* listing = names::read_directory(c.string(), true);
    ASSERT_EQ(listing->entries.size(), 1u);
    EXPECT_STREQ(listing->entries[0].dos_name, "SECOND.TXT");
    EXPECT_EQ(names::read_directory((c / "missing").string(), false), nullptr);
}

TEST_F(NamesOnDisk, AnUnchangedDirectoryIsServedFromTheCache) {
    std::ofstream(c / "old.txt") << "x";
    // Backdate the directory: a listing read now is trusted afterwards.
    struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, c.c_str(), times, 0), 0);
    const names::Directory* first = names::read_directory(c.string(), true);
    std::uint64_t generation = names::cache_generation();
    const names::Directory* second = names::read_directory(c.string(), false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(names::cache_generation(), generation);
    EXPECT_FALSE(second->is_root);
    // A change moves the modification time and the listing is read again.
    std::ofstream(c / "new.txt") << "x";
    EXPECT_EQ(names::read_directory(c.string(), true)->entries.size(), 2u);
    EXPECT_NE(names::cache_generation(), generation);
}

} // namespace

// The listing and the browser screen, read back from headless snaps.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdio>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;
namespace fs = std::filesystem;

// The install colours: names in bar colour 8 on 0, the first in 10 on 8.
constexpr int text = 10, bar = 8;

void check_listing(const scenario::Snap& s, const std::vector<std::string>& names) {
    for (std::size_t k = 0; k < names.size(); ++k) {
        int ink = k == 0 ? text : bar, paper = k == 0 ? bar : 0;
        EXPECT_EQ(text_at(s, cell_x(int(k)), cell_y(int(k)), names[k], ink, paper), "")
            << "slot " << k + 1;
    }
    // The cell after the last is empty: its bar area is plain colour 0.
    int k = int(names.size());
    EXPECT_TRUE(filled(s, cell_x(k) - 2, cell_y(k) - 2, cell_x(k) + 100, cell_y(k) + 8, 0))
        << "cell " << k + 1 << " is not empty";
}

void set_dos_attributes(const fs::path& path, const char* hex) {
    ::setxattr(path.c_str(), "user.DOSATTRIB", hex, std::strlen(hex), 0);
}

// C:\LIST with directories, files and the cases the listing leaves out.
fs::path make_list(scenario::Machine& m) {
    fs::path list = m.drive('c') / "LIST";
    for (const char* d : {"TOOLS", "GAMES", "DATA.OLD", "HID", "ARC"})
        fs::create_directories(list / d);
    for (const char* f : {"setup.exe", "README.TXT", "noext", "secret.txt", "sys.txt"})
        m.write(list / f, "x");
    set_dos_attributes(list / "HID", "0x12");
    set_dos_attributes(list / "ARC", "0x30");
    set_dos_attributes(list / "secret.txt", "0x22");
    set_dos_attributes(list / "sys.txt", "0x24");
    return list;
}

TEST(Listing, DirectoriesFirstThenMatchingFilesEachSorted) {
    struct Case {
        const char* what;
        const char* filter5;
        int hidden;
        std::vector<std::string> names;
    } cases[] = {
        {"all files",
         "*.*  ",
         0,
         {".", "..", "GAMES", "TOOLS", "noext", "readme.txt", "setup.exe"}},
        {"hidden too",
         "*.*  ",
         1,
         {".", "..", "GAMES", "TOOLS", "noext", "readme.txt", "secret.txt", "setup.exe"}},
        {"txt only", "*.txt", 0, {".", "..", "GAMES", "TOOLS", "readme.txt"}},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        if (!xattrs_kept(m.root())) GTEST_SKIP() << "no user extended attributes here";
        ready_machine(m, text, bar, 0, c.filter5, c.hidden);
        fs::path list = make_list(m);
        m.keys("snap a.png");
        ASSERT_EQ(start(m, list).exit_code, key_script_ended) << c.what;
        SCOPED_TRACE(c.what);
        check_listing(m.snap("a.png"), c.names);
    }
}

TEST(Listing, SortOrderFollowsTheFoldedBytes) {
    scenario::Machine m;
    ready_machine(m);
    fs::path list = m.drive('c') / "SORT";
    // "!OLD" sorts ahead of "." and still lists, behind the two dot entries.
    for (const char* d : {"_WORK", "ZIP", "123", "ABC", "!OLD"}) fs::create_directories(list / d);
    for (const char* f : {"abd.txt", "ABC.TXT", "ab"}) m.write(list / f, "");
    m.keys("snap a.png");
    ASSERT_EQ(start(m, list).exit_code, key_script_ended);
    check_listing(m.snap("a.png"),
                  {".", "..", "!OLD", "123", "ABC", "ZIP", "_WORK", "ab", "abc.txt", "abd.txt"});
}

TEST(Listing, TheRootHasNoDotEntries) {
    scenario::Machine m;
    ready_machine(m);
    std::filesystem::remove(m.drive('c') / "COMMAND.COM");
    m.keys("snap a.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    check_listing(m.snap("a.png"), {"ROAMER", "roamer.cfg"});
}

// n files f001 ... in C:\MANY (with "." and "..": n + 2 entries).
fs::path many_files(scenario::Machine& m, int n, const char* prefix = "f") {
    fs::path dir = m.drive('c') / "MANY";
    fs::create_directories(dir);
    for (int i = 1; i <= n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%03d", prefix, i);
        m.write(dir / name, "");
    }
    return dir;
}

TEST(Screen, BarsFrameTitleAndStatusLine) {
    scenario::Machine m;
    ready_machine(m, 14, 1, 0);
    fs::path dir = many_files(m, 19); // 21 entries
    m.keys("snap a.png");
    ASSERT_EQ(start(m, dir).exit_code, key_script_ended);
    scenario::Snap s = m.snap("a.png");
    // bevel_frame(4, 4, 635, 345): rectangle i out from the inner one in 8, 7, 15, 7, 8.
    const int bevel[5] = {8, 7, 15, 7, 8};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.at(4 - i, 100), bevel[i]) << "left edge " << i;
        EXPECT_EQ(s.at(635 + i, 100), bevel[i]) << "right edge " << i;
        EXPECT_EQ(s.at(320, 4 - i), bevel[i]) << "top edge " << i;
        EXPECT_EQ(s.at(320, 345 + i), bevel[i]) << "bottom edge " << i;
    }
    EXPECT_TRUE(filled(s, 5, 5, 634, 7, 1));     // title bar above its text
    EXPECT_TRUE(filled(s, 5, 343, 634, 344, 1)); // status bar below its text: no underline
    EXPECT_TRUE(filled(s, 5, 18, 634, 27, 0));   // list area above the first cell
    EXPECT_EQ(text_at(s, 11, 8, "ROAMER", 14, 1), "");
    EXPECT_EQ(text_at(s, 550, 8, "ROAMER 1.0", 14, 1), "");
    // "C:\MANY" has 7 characters: x = 320 - 4 * 7.
    EXPECT_EQ(text_at(s, 292, 8, "C:\\MANY", 14, 1), "");
    const std::string status = std::string(" ") + char(27) + char(24) + char(25) + char(26) +
                               " PgUp PgDn F1 D[rive] E[xtension] H[idden] R S F5-F7 F9 Esc";
    ASSERT_EQ(status.size(), 64u);
    // The line starts on the frame (x = 3 and 4 stay 7 and 8 under its blank),
    // so its glyphs are checked from the second character on.
    EXPECT_EQ(text_at(s, 11, 335, status.substr(1), 14, 1), "");
    // The highlight bar (10, 28)-(112, 38) around slot 1.
    EXPECT_TRUE(filled(s, 10, 28, 112, 29, 1));
    EXPECT_TRUE(filled(s, 10, 37, 112, 38, 1));
    // 21 entries: column 1 full, slot 21 alone at the top of column 2.
    EXPECT_EQ(text_at(s, 12, 315, "f018", 1, 0), "");
    EXPECT_EQ(text_at(s, 142, 30, "f019", 1, 0), "");
    EXPECT_TRUE(filled(s, 140, 43, 242, 53, 0));
}

TEST(Screen, AHundredEntriesEndAtTheLastCell) {
    scenario::Machine m;
    ready_machine(m);
    fs::path dir = many_files(m, 98);
    m.keys("snap a.png");
    ASSERT_EQ(start(m, dir).exit_code, key_script_ended);
    // Slot 100 is column 5, row 20: (12 + 130 * 4, 30 + 15 * 19).
    EXPECT_EQ(text_at(m.snap("a.png"), 532, 315, "f098", bar, 0), "");
}

TEST(Screen, TheBackgroundColourShowsForColourZero) {
    scenario::Machine m;
    ready_machine(m, 10, 8, 3);
    m.keys("snap a.png");
    ASSERT_EQ(start(m, many_files(m, 1)).exit_code, key_script_ended);
    scenario::Snap s = m.snap("a.png");
    EXPECT_TRUE(filled(s, 5, 300, 634, 331, 3));
    EXPECT_EQ(text_at(s, 12, 45, "..", 8, 3), "");
}

TEST(Screen, TheHiddenFilesUnderline) {
    for (int hidden : {0, 1}) {
        scenario::Machine m;
        ready_machine(m, 10, 8, 0, "*.*  ", hidden);
        m.keys("snap a.png");
        ASSERT_EQ(start(m, many_files(m, 1)).exit_code, key_script_ended);
        scenario::Snap s = m.snap("a.png");
        // Under "H[idden]", which the status line draws at x = 3 + 8 * 39 = 315.
        EXPECT_TRUE(filled(s, 315, 343, 376, 343, hidden ? 10 : 8)) << hidden;
        EXPECT_EQ(s.at(314, 343), 8);
        EXPECT_EQ(s.at(377, 343), 8);
    }
}

TEST(Screen, DirectoryTitleOfFiftyNineAndSixtyCharacters) {
    // Six 8-character levels: "C:\" + 6 * 8 + 5 backslashes = 56 characters.
    std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    struct Case {
        std::string last_level;
        bool shown;
    } cases[] = {{"\\XY", true}, {"\\XYZ", false}};
    for (const Case& c : cases) {
        std::string path = deep + c.last_level;
        scenario::Machine m;
        ready_machine(m);
        fs::path host = m.drive('c');
        for (std::size_t at = 3; at < path.size();) {
            std::size_t end = path.find('\\', at);
            if (end == std::string::npos) end = path.size();
            host /= path.substr(at, end - at);
            at = end + 1;
        }
        fs::create_directories(host);
        m.keys("snap a.png");
        ASSERT_EQ(start(m, host).exit_code, key_script_ended) << path;
        scenario::Snap s = m.snap("a.png");
        if (c.shown) {
            ASSERT_EQ(path.size(), 59u);
            // x = 320 - 4 * 59; its last character overlaps the label at 550.
            EXPECT_EQ(text_at(s, 84, 8, path.substr(0, 58), 10, 8), "");
        } else {
            // getcwd cannot give 60 characters and the title had none before.
            EXPECT_TRUE(filled(s, 60, 8, 545, 15, 8)) << path;
        }
    }
}

} // namespace

// Keys of the browser: cursor, paging, help pages, colours, hidden files.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdio>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;
namespace fs = std::filesystem;

// Drives the browser with scripted key presses and checks what it drew. Each scenario builds a
// fresh machine with a known settings file, fills a folder with predictably named entries, queues
// its keys and runs the program until the script ends. The checks then read pixels and glyphs back
// from the snaps the script took, or the call trace where page flipping matters. Cell indexes k
// count from 0 on the current screen while slots count from 1 over the whole listing, so slot = k
// + 1 holds on the first screen alone.
constexpr int text = 10, bar = 8; // the install colours

// Every key gets a trailing space, so the result can be joined directly to the next key of a
// script.
std::string repeat(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key + " ";
    return keys;
}

// n files in C:\MANY: with "." and ".." in slots 1 and 2, slot s holds
// f<s - 2>, three digits.
fs::path many(scenario::Machine& m, int n, const char* prefix = "f") {
    // A second call with another prefix adds to the same folder, which is how the mixed listing is
    // built. With n = 0 the folder is still created.
    fs::path dir = m.drive('c') / "MANY";
    fs::create_directories(dir);
    for (int i = 1; i <= n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%03d", prefix, i);
        // A prefix starting with 'D' makes directories instead of empty files.
        if (prefix[0] == 'D')
            fs::create_directories(dir / name);
        else
            m.write(dir / name, "");
    }
    return dir;
}

// Inverse of the numbering in many: slot 21 gives f019. It holds for slots from 3 up in a folder
// with files alone, since the dot entries take slots 1 and 2.
std::string file_of_slot(int slot) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", slot - 2);
    return name;
}

// The highlight on `slot`, k cells from the first of its screen.
std::string highlighted(const scenario::Snap& s, int k, const std::string& name) {
    // Two opposite corners of the bar are probed before the glyphs, so a missing bar is reported
    // as such and not as a wrong text pixel. An empty string means success, here and in plain.
    int x = cell_x(k), y = cell_y(k);
    if (s.at(x - 2, y - 2) != bar || s.at(x + 100, y + 8) != bar) return "no bar at cell " + name;
    return text_at(s, x, y, name, text, bar);
}

std::string plain(const scenario::Snap& s, int k, const std::string& name) {
    int x = cell_x(k), y = cell_y(k);
    // An unselected name is drawn in the bar colour on 0, so one corner pixel tells whether an old
    // highlight was left behind.
    if (s.at(x - 2, y - 2) != 0) return "cell of " + name + " still has a bar";
    return text_at(s, x, y, name, bar, 0);
}

// Scans the full 103 by 11 pixel area a highlight would cover. Columns are 130 apart and rows 15,
// so neighbouring cells never reach into it.
bool empty_cell(const scenario::Snap& s, int k) {
    return filled(s, cell_x(k) - 2, cell_y(k) - 2, cell_x(k) + 100, cell_y(k) + 8, 0);
}

scenario::Result run_keys(scenario::Machine& m, const fs::path& dir, const std::string& keys) {
    // The script must be queued before the program starts. When it runs out, the program exits
    // with key_script_ended, which the callers assert before they open a snap.
    m.keys(keys);
    return start(m, dir);
}

TEST(Cursor, RightOverEightyFiveEntries) {
    scenario::Machine m;
    ready_machine(m);
    // 83 files and the two dot entries make 85 slots, leaving the fifth column with five rows.
    fs::path dir = many(m, 83);
    // Slot 65 is column 4, row 5; slot 85 column 5, row 5: (532, 90).
    // Up 15 from 85 is slot 70 (column 4, row 10), whose row has no slot 90.
    std::string keys =
        repeat("Down", 64) + "Right snap a.png " + repeat("Up", 15) + "Right snap b.png";
    ASSERT_EQ(run_keys(m, dir, keys).exit_code, key_script_ended);
    scenario::Snap a = m.snap("a.png");
    EXPECT_EQ(highlighted(a, 84, "f083"), "");
    EXPECT_EQ(cell_x(84), 532);
    EXPECT_EQ(cell_y(84), 90);
    EXPECT_EQ(plain(a, 64, "f063"), "");
    scenario::Snap b = m.snap("b.png");
    // Right from k = 69 would land on k = 89, beyond the last entry at k = 84, so the highlight
    // has to stay where it was.
    EXPECT_EQ(highlighted(b, 69, "f068"), "");
    EXPECT_EQ(plain(b, 84, "f083"), "");
    EXPECT_TRUE(empty_cell(b, 89));
}

TEST(Cursor, ColumnWrapsAndEdges) {
    scenario::Machine m;
    ready_machine(m);
    fs::path dir = many(m, 98);
    // Down 20 times goes from k = 0 to k = 20, the top of column 2, and Up returns to k = 19. Of
    // the next 81 Downs, 80 reach k = 99 and the last has nowhere to go.
    std::string keys = "Up Left snap a.png " + repeat("Down", 20) + "snap b.png Up snap c.png " +
                       repeat("Down", 81) + "Right snap d.png";
    ASSERT_EQ(run_keys(m, dir, keys).exit_code, key_script_ended);
    EXPECT_EQ(highlighted(m.snap("a.png"), 0, "."), ""); // Up and Left did nothing
    scenario::Snap b = m.snap("b.png");
    EXPECT_EQ(highlighted(b, 20, file_of_slot(21)), ""); // (142, 30)
    EXPECT_EQ(plain(b, 19, file_of_slot(20)), "");
    EXPECT_EQ(highlighted(m.snap("c.png"), 19, file_of_slot(20)), ""); // back to (12, 315)
    // Slot 100, the last cell (532, 315): Down and Right do nothing there.
    EXPECT_EQ(highlighted(m.snap("d.png"), 99, file_of_slot(100)), "");
}

TEST(Paging, TwoHundredFiftyEntries) {
    scenario::Machine m;
    ready_machine(m);
    // 248 files plus the dot entries give screens starting at slots 1, 101 and 201, the last with
    // 50 entries.
    fs::path dir = many(m, 248);
    // A Down before a paging key shows whether it redrew: a redraw puts the
    // highlight back on the first cell.
    std::string keys = repeat("Down", 99) + "Down snap a.png PgDn snap b.png PgDn snap c.png " +
                       "Down PgDn snap d.png PgUp snap e.png PgUp snap f.png Down PgUp snap g.png";
    ASSERT_EQ(run_keys(m, dir, keys).exit_code, key_script_ended);
    // The hundredth Down is ignored: the cursor does not page on from the last cell.
    EXPECT_EQ(highlighted(m.snap("a.png"), 99, file_of_slot(100)), "");
    EXPECT_EQ(highlighted(m.snap("b.png"), 0, file_of_slot(101)), "");
    EXPECT_EQ(plain(m.snap("b.png"), 99, file_of_slot(200)), "");
    scenario::Snap c = m.snap("c.png");
    EXPECT_EQ(highlighted(c, 0, file_of_slot(201)), "");
    EXPECT_EQ(plain(c, 49, file_of_slot(250)), ""); // (272, 165)
    EXPECT_TRUE(empty_cell(c, 50));
    // The second cell is still highlighted, so PgDn on the last screen did not redraw.
    EXPECT_EQ(highlighted(m.snap("d.png"), 1, file_of_slot(202)), ""); // no third screen
    EXPECT_EQ(highlighted(m.snap("e.png"), 0, file_of_slot(101)), "");
    EXPECT_EQ(highlighted(m.snap("f.png"), 0, "."), "");
    EXPECT_EQ(highlighted(m.snap("g.png"), 1, ".."), ""); // no screen before the first
}

TEST(Paging, OneHundredOneEntries) {
    scenario::Machine m;
    ready_machine(m);
    // 101 entries leave a single one for the second screen, the smallest screen paging can reach.
    ASSERT_EQ(run_keys(m, many(m, 99), "PgDn snap a.png PgUp snap b.png").exit_code,
              key_script_ended);
    scenario::Snap a = m.snap("a.png");
    EXPECT_EQ(highlighted(a, 0, file_of_slot(101)), "");
    EXPECT_TRUE(empty_cell(a, 1));
    // Going back must bring the full first screen again, including its last cell.
    EXPECT_EQ(plain(m.snap("b.png"), 99, file_of_slot(100)), "");
}

TEST(Paging, FourHundredSixtyEntriesMakeFiveScreens) {
    scenario::Machine m;
    ready_machine(m);
    // 460 entries fill four screens and 60 cells of a fifth. Four PgDn reach slot 401; the fifth,
    // after a Down, must change nothing.
    std::string keys = "PgDn PgDn PgDn PgDn snap a.png Down PgDn snap b.png";
    ASSERT_EQ(run_keys(m, many(m, 458), keys).exit_code, key_script_ended);
    scenario::Snap a = m.snap("a.png");
    EXPECT_EQ(highlighted(a, 0, file_of_slot(401)), "");
    EXPECT_EQ(plain(a, 59, file_of_slot(460)), ""); // (272, 315)
    EXPECT_TRUE(empty_cell(a, 60));
    EXPECT_EQ(highlighted(m.snap("b.png"), 1, file_of_slot(402)), "");
}

TEST(Paging, MoreThanFourHundredSixtyAreCut) {
    struct Case {
        const char* what;
        // Counts without the dot entries, so 468 stands for 470 listed names and 298 for 300.
        int directories, files;
    } cases[] = {{"470 files", 0, 468}, {"470 directories", 468, 0}, {"300 and 300", 298, 300}};
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m);
        fs::path dir = many(m, c.directories, "D");
        many(m, c.files, "f");
        // Snap a shows slots 201 to 300 and snap b starts at slot 401, where the cut after 460
        // falls between k = 59 and k = 60.
        ASSERT_EQ(run_keys(m, dir, "PgDn PgDn snap a.png PgDn PgDn snap b.png").exit_code,
                  key_script_ended)
            << c.what;
        scenario::Snap a = m.snap("a.png"), b = m.snap("b.png");
        // Which name survives in slot 460 differs by case, so the check asks just that something
        // is drawn there.
        EXPECT_FALSE(empty_cell(b, 59)) << c.what; // slot 460 is listed
        EXPECT_TRUE(empty_cell(b, 60)) << c.what;  // and nothing behind it
        if (c.directories == 298) {
            // Every directory is listed: slot 300, the last cell of the third
            // screen, holds D298.
            EXPECT_EQ(text_at(a, cell_x(99), cell_y(99), "D298", bar, 0), "") << c.what;
        }
    }
}

TEST(Help, BothPagesThenTheBrowserAgain) {
    scenario::Machine m;
    ready_machine(m);
    // F1 opens page 1, d turns to page 2 and x closes the help. Using d, a browser command, shows
    // that the help consumes the key.
    ASSERT_EQ(run_keys(m, many(m, 1), "F1 snap a.png d snap b.png x snap c.png").exit_code,
              key_script_ended);
    scenario::Snap a = m.snap("a.png");
    // bevel_frame around (60, 70)-(580, 282): rectangle i in 8, 7, 15, 7, 8.
    const int bevel[5] = {8, 7, 15, 7, 8};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.at(60 - i, 150), bevel[i]) << i;
    // The strip between the frame and the first text row at y = 80 must have the bar colour too.
    EXPECT_TRUE(filled(a, 61, 71, 579, 79, bar));
    struct Line {
        int y;
        std::string text;
    };
    const Line page_1[] = {
        {80, "Help ROAMER [1/2]."},
        {102, "Enter[1]    = Start a .EXE, .COM or .BAT file."},
        {138, "              (if you've got the required 4 Mb)."},
        {210, "S           = Just a little \"screensaver\"."},
        {246, "Escape      = Exit to DOS."},
        {268, "Press any key..."},
    };
    for (const Line& l : page_1) EXPECT_EQ(text_at(a, 72, l.y, l.text, text, bar), "");
    scenario::Snap b = m.snap("b.png"); // d showed page 2, not the drive strip
    const Line page_2[] = {
        {80, "Help Roamer [2/2]."},
        {138, "The subdirectory's are printed in uppercase."},
        {174, "Optional: If you own QB.EXE you can start .BAS files."},
        {268, "Press any key..."},
    };
    for (const Line& l : page_2) EXPECT_EQ(text_at(b, 72, l.y, l.text, text, bar), "");
    EXPECT_TRUE(filled(b, 61, 162, 579, 169, bar)); // the empty row at y = 162
    scenario::Snap c = m.snap("c.png");
    // Three entries stay within column 1, so this area, which the help had covered, must be blank
    // again.
    EXPECT_TRUE(filled(c, 200, 100, 500, 280, 0));
    EXPECT_EQ(highlighted(c, 0, "."), "");
}

TEST(Help, ExtendedKeysOnTheHelpPages) {
    struct Case {
        const char* what;
        const char* keys;
        // Read just when help_shown is false: 0 expects the bar on ".", 1 on "..".
        int highlighted_k;
        bool help_shown;
    } cases[] = {
        // Page 1 drops the scan code before page 2 waits.
        {"Down on page 1", "F1 Down x snap a.png", 0, false},
        // Page 2 leaves it for the browser: Down moves, F1 shows help again.
        {"Down on page 2", "F1 x Down snap a.png", 1, false},
        {"F1 on page 2", "F1 x F1 snap a.png", 0, true},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m);
        ASSERT_EQ(run_keys(m, many(m, 1), c.keys).exit_code, key_script_ended) << c.what;
        scenario::Snap a = m.snap("a.png");
        if (c.help_shown) {
            EXPECT_EQ(text_at(a, 72, 80, "Help ROAMER [1/2].", text, bar), "") << c.what;
        } else {
            EXPECT_TRUE(filled(a, 200, 100, 500, 280, 0)) << c.what;
            EXPECT_EQ(highlighted(a, c.highlighted_k, c.highlighted_k ? ".." : "."), "") << c.what;
        }
    }
}

TEST(ColourKeys, CycleThroughSixteenAndWriteNothing) {
    struct Case {
        const char* what;
        // The first three values go into the settings file, the _shown ones are expected on screen
        // after the keys. Six F5 from 10 give 16, which wraps to 0; a stored 200 also lands on 0.
        // Shift+a acts as F7 because the byte of 'A', 65, equals that key's scan code.
        int text, bar, background;
        std::string keys;
        int text_shown, bar_shown, background_shown;
    } cases[] = {
        {"F5 from 10 wraps after 15", 10, 8, 0, repeat("F5", 6), 0, 8, 0},
        {"F5 from 3", 3, 8, 0, "F5", 4, 8, 0},
        {"F6 on 15", 10, 15, 0, "F6", 10, 0, 0},
        {"F7 on 15", 10, 8, 15, "F7", 10, 8, 0},
        {"Shift+a is F7", 10, 8, 2, "A", 10, 8, 3},
        {"a damaged 200", 200, 8, 0, "F5", 0, 8, 0},
        {"h, r and Shift+d do nothing to colours", 10, 8, 0, "h r D", 10, 8, 0},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m, c.text, c.bar, c.background);
        // Taken before the run and compared afterwards, so a colour change that reached the
        // settings file would fail the case.
        std::string before = m.read(m.drive('c') / "roamer.cfg");
        ASSERT_EQ(run_keys(m, many(m, 1), c.keys + " snap a.png").exit_code, key_script_ended)
            << c.what;
        scenario::Snap a = m.snap("a.png");
        EXPECT_EQ(text_at(a, 11, 8, "ROAMER", c.text_shown, c.bar_shown), "") << c.what;
        // A pixel of the list area with no entry on it, where the background colour shows.
        EXPECT_EQ(a.at(300, 200), c.background_shown) << c.what;
        EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), before) << c.what;
    }
}

TEST(Redraws, DrawOnTheHiddenPageAndFlip) {
    scenario::Machine m;
    ready_machine(m);
    ASSERT_EQ(run_keys(m, many(m, 1), "F5 F1 x x").exit_code, key_script_ended);
    // Start-up makes page 1 active and draws the first screen there; F5 and
    // the three redraws of the help sequence then alternate 0, 1, 0, 1.
    std::string pages;
    // Each draw selects a page as active and then makes it visible. The order is first screen, F5,
    // help page 1, help page 2, browser again.
    for (int page : {1, 0, 1, 0, 1})
        pages += "ROAMERC.EXE setactivepage " + std::to_string(page) +
                 "\nROAMERC.EXE setvisualpage " + std::to_string(page) + "\n";
    // Matched as one unbroken piece of the trace, so an extra or missing flip between start and
    // exit fails.
    EXPECT_TRUE(contains(m.trace(), "ROAMERC.EXE initgraph 0\nROAMERC.EXE setactivepage 1\n" +
                                        pages + "ROAMERC.EXE exit 3\n"))
        << m.trace();
}

TEST(HiddenKey, TogglesTheHiddenFilesAndRefreshKeepsThem) {
    scenario::Machine m;
    // The hidden attribute lives in a user extended attribute. Without support for those,
    // secret.txt would count as an ordinary file and snap a would fail.
    if (!xattrs_kept(m.root())) GTEST_SKIP() << "no user extended attributes here";
    ready_machine(m);
    fs::path dir = many(m, 1);
    // The value set on it, 0x22, combines the DOS hidden bit 0x02 with the archive bit 0x20.
    fs::path secret = m.write(dir / "secret.txt", "");
    ::setxattr(secret.c_str(), "user.DOSATTRIB", "0x22", 4, 0);
    ASSERT_EQ(run_keys(m, dir, "snap a.png h snap b.png r snap c.png h snap d.png").exit_code,
              key_script_ended);
    // Slot 3 is f001, slot 4 secret.txt when hidden files are listed.
    EXPECT_TRUE(empty_cell(m.snap("a.png"), 3));
    EXPECT_EQ(plain(m.snap("b.png"), 3, "secret.txt"), "");
    // The underline below H[idden] in the status line takes the text colour while hidden files are
    // listed.
    EXPECT_TRUE(filled(m.snap("b.png"), 315, 343, 376, 343, text));
    // r reads the folder again and must keep the hidden setting, which the second h then turns
    // off.
    EXPECT_EQ(plain(m.snap("c.png"), 3, "secret.txt"), "");
    EXPECT_TRUE(empty_cell(m.snap("d.png"), 3));
}

} // namespace

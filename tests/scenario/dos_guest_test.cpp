// DOS programs in DOSBox on the session's screen, headless: the key script
// reaches the program, a snap while it runs is DOSBox's picture at its own
// size and palette with our cells above the program's first line, what it
// leaves on the screen stays in our cells, its rows reach standard output,
// a program that never ends is stopped 10 s after the script's end, DOS's
// code page is the machine's and the BIOS clock keeps the host's pace.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/scenario_text.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;

bool dosbox_installed() {
    return ::system("command -v dosbox > /dev/null 2>&1") == 0;
}

void copy_program(Machine& m, const std::string& name) {
    fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / (name + ".COM"),
                  m.drive('C') / (name + ".COM"));
}

class DosGuest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
        m.set("programs", "dos_emulator = dosbox");
        for (const char* name :
             {"TEXTKEYS", "MODE13", "VESA8", "EXITCODE", "FOREVER", "KEYECHO", "KEYFLAGS", "TICKS"})
            copy_program(m, name);
    }
    // A batch run by COMMAND.COM /C, in C:\.
    scenario::Result run_batch(const std::string& lines) {
        m.write(m.drive('C') / "T.BAT", "@echo off\r\n" + lines);
        return m.run("COMMAND.COM", {"/C", "t"});
    }
    Machine m;
};

// The keys the program reads come from the script by their US places:
// letters with and without Shift, a function key and an arrow (TEXTKEYS
// prints "K aa ss", the ASCII and scan code the BIOS gave).
TEST_F(DosGuest, TheScriptsKeysReachTheProgram) {
    m.keys("wait 300 a B F1 Up Esc");
    scenario::Result r = run_batch("echo BEFORE\r\ntextkeys\r\necho AFTER\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "BEFORE\nFIRST LINE\nRED ON BLUE\nK 61 1E\nK 42 30\nK 00 3B\nK 00 48\n"
                     "K 1B 01\nAFTER\n");
    EXPECT_NE(m.trace().find("dosbox C:\\TEXTKEYS.COM"), std::string::npos) << m.trace();
    EXPECT_EQ(m.trace().find("(own window)"), std::string::npos) << m.trace();
}

// Keys played in a row go one by one, each let go of before the next: the
// same key twice is two keys, in a typed-ahead group and as script keys
// alike (KEYECHO prints the character of each key it reads).
TEST_F(DosGuest, KeysInARowAreEachTheirOwnKey) {
    m.keys("[ a a b b ] a a b b [ a a ] Esc");
    scenario::Result r = run_batch("keyecho\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "aabbaabbaa\n");
}

// A long group reaches a program that reads its keys as they come, every
// one in its order, though DOSBox's own keyboard buffer holds few: capitals
// and punctuation among them, so Shift goes with them.
TEST_F(DosGuest, AGroupOfThreeHundredKeysArrivesWhole) {
    std::string typed;
    const std::string pattern = "abcXYZ0189,./;Qw";
    while (typed.size() < 300) typed += pattern[typed.size() % pattern.size()];
    m.keys("[ \"" + typed + "\" ] Esc");
    scenario::Result r = run_batch("keyecho\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The 80 columns wrap the line: rows of 80 characters.
    std::string echoed;
    for (char c : r.out)
        if (c != '\n') echoed += c;
    EXPECT_EQ(echoed, typed) << r.out;
}

// The BIOS's shift flags show a key's Shift or Ctrl while the program reads
// it, the very first key of a run too, typed before the program started
// reading (KEYFLAGS prints ASCII, scan code and flags of each: left Shift
// is 02h, Ctrl 04h).
TEST_F(DosGuest, AFirstKeysShiftOrCtrlShowsInTheFlags) {
    // The wait holds the second run's keys until its own picture is on view.
    m.keys("Shift+Tab a Esc wait 500 Ctrl+Right Esc");
    scenario::Result r = run_batch("keyflags\r\nkeyflags\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "K 00 0F 02\nK 61 1E 00\nK 1B 01 00\nK 00 74 04\nK 1B 01 00\n");
}

// While the program waits for a key, a snap is DOSBox's text screen: 640x400
// (80x25 cells of 8x16), our cells above it (BEFORE on the first row), the
// program's lines below, the rest blank: no banner, no batch lines. Colours
// come through the snap's palette: RED ON BLUE's background is the
// standard blue, 0000AA.
TEST_F(DosGuest, ASnapWhileItRunsIsItsPictureBelowOurCells) {
    m.keys("wait 1000 snap guest.png Esc");
    scenario::Result r = run_batch("echo BEFORE\r\ntextkeys\r\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    scenario::Snap snap = m.snap("guest.png");
    ASSERT_EQ(snap.width, 640);
    ASSERT_EQ(snap.height, 400);
    auto colour = [&](int x, int y) { return snap.palette.at(snap.at(x, y)); };
    auto row_has_ink = [&](int row) {
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 0; x < 640; ++x)
                if (colour(x, y) != 0x000000) return true;
        return false;
    };
    EXPECT_TRUE(row_has_ink(0)); // BEFORE, ours
    EXPECT_TRUE(row_has_ink(1)); // FIRST LINE
    EXPECT_TRUE(row_has_ink(2)); // RED ON BLUE
    for (int row = 3; row < 25; ++row) EXPECT_FALSE(row_has_ink(row)) << row;
    // The first cell of row 2, 'R' in light red on blue: its top-left pixel
    // is background (the font's glyphs leave the first row of a cell clear).
    EXPECT_EQ(colour(0, 2 * 16), 0x0000AAu);
    bool light_red = false;
    for (int y = 2 * 16; y < 3 * 16; ++y)
        for (int x = 0; x < 8; ++x) light_red |= colour(x, y) == 0xFF5555u;
    EXPECT_TRUE(light_red);
}

// After the program its lines stay in our cells with their attributes, and
// the batch goes on below them.
TEST_F(DosGuest, ItsLinesStayInOurCells) {
    // Every item while DOSBox runs goes to it; an insert waits for its end.
    m.keys("wait 300 Esc insert C snap after.png");
    scenario::Result r = run_batch("echo BEFORE\r\ntextkeys\r\necho AFTER\r\npause\r\n");
    scenario::Snap snap = m.snap("after.png");
    EXPECT_EQ(text_snap::trimmed_row(snap, 0), "BEFORE");
    EXPECT_EQ(text_snap::trimmed_row(snap, 1), "FIRST LINE");
    EXPECT_EQ(text_snap::trimmed_row(snap, 2), "RED ON BLUE");
    EXPECT_EQ(text_snap::trimmed_row(snap, 3), "K 1B 01");
    EXPECT_EQ(text_snap::trimmed_row(snap, 4), "AFTER");
    // Attribute 1Ch: light red (12) on blue (1) is 16 * 1 + 12.
    EXPECT_EQ(text_snap::cell_colours(snap, 2, 0), 16 * 1 + 12);
    EXPECT_EQ(text_snap::cell_colours(snap, 1, 0), 7);
}

// An 8-bit graphics mode snaps at its own size with the program's palette:
// colour 4 is the standard AA0000, and a DAC entry set in its six bits
// shows as DOSBox widens them to eight, v << 2 | v >> 4 (63 -> 255,
// 32 -> 130, 16 -> 65, 0 -> 0).
struct Dot {
    int x, y;
    int index;
    std::uint32_t rgb;
};

struct GraphicsMode {
    const char* program;
    int width, height;
    std::vector<Dot> dots;
};

const GraphicsMode graphics_modes[] = {
    // Mode 13h: entry 200 set to 63,32,0.
    {"mode13", 320, 200, {{10, 10, 4, 0xAA0000}, {150, 10, 200, 0xFF8200}, {10, 100, 0, 0x000000}}},
    // VESA mode 101h: entry 100 set to 0,63,16; row 404 drawn through the
    // fourth 64 KB bank.
    {"vesa8",
     640,
     480,
     {{10, 10, 4, 0xAA0000},
      {150, 10, 100, 0x00FF41},
      {10, 100, 0, 0x000000},
      {600, 404, 4, 0xAA0000}}},
};

TEST_F(DosGuest, AGraphicsModeSnapsAtItsOwnSizeAndPalette) {
    for (const GraphicsMode& mode : graphics_modes) {
        SCOPED_TRACE(mode.program);
        std::string snap_name = std::string(mode.program) + ".png";
        m.keys("wait 1000 snap " + snap_name + " Enter");
        scenario::Result r = run_batch(std::string(mode.program) + "\r\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        scenario::Snap snap = m.snap(snap_name);
        ASSERT_EQ(snap.width, mode.width);
        ASSERT_EQ(snap.height, mode.height);
        for (const Dot& dot : mode.dots) {
            EXPECT_EQ(snap.at(dot.x, dot.y), dot.index) << dot.x << "," << dot.y;
            EXPECT_EQ(snap.palette.at(dot.index), dot.rgb) << dot.index;
        }
    }
}

TEST_F(DosGuest, TheExitCodeIsErrorlevelAndRedirectedTextGoesToTheFile) {
    // A wait still pending when a run ends counts again from the next one's
    // picture, so EXITCODE's run takes no key.
    m.keys("wait 1000 Esc");
    scenario::Result r = run_batch("exitcode 7\r\nif errorlevel 7 echo seven\r\n"
                                   "if errorlevel 8 echo eight\r\ntextkeys > out.txt\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The BIOS writes RED ON BLUE to the screen itself; DOS's lines,
    // the line end after it included, go to the file.
    EXPECT_EQ(r.out, "seven\nRED ON BLUE\n");
    EXPECT_EQ(Machine::read(m.drive('C') / "out.txt"), "FIRST LINE\r\n\r\nK 1B 01\r\n");
}

TEST_F(DosGuest, AProgramStillRunningAfterTheScriptIsStopped) {
    m.keys("wait 200 x");
    scenario::Result r = run_batch("forever\r\n");
    EXPECT_EQ(r.exit_code, 255) << r.err;
    // Stopped, its after program never ran: our cells stay as they were, so
    // its RUNNING is not among the lines.
    EXPECT_EQ(r.out, "C:\\FOREVER.COM did not end in 10 seconds: DOSBox was stopped\n");
}

// A dosbox that takes no library (a script in front of it) still runs the
// program; the trace tells the fallback.
TEST_F(DosGuest, ADosboxWithoutTheLibraryIsTracedAsTheFallback) {
    fs::path bin = m.root() / "bin";
    m.write(bin / "dosbox", "#!/bin/sh\nexec /usr/bin/dosbox \"$@\"\n", true);
    const char* saved = std::getenv("PATH");
    std::string old = saved ? saved : "";
    ::setenv("PATH", (bin.string() + ":" + old).c_str(), 1);
    m.keys("");
    scenario::Result r = run_batch("exitcode 7\r\nif errorlevel 7 echo seven\r\n");
    ::setenv("PATH", old.c_str(), 1);
    EXPECT_EQ(r.out, "seven\n") << r.err;
    EXPECT_NE(m.trace().find("dosbox C:\\EXITCODE.COM 7 (own window)"), std::string::npos)
        << m.trace();
}

// DOS's code page is 437 wherever the layout has a table for it, so the
// program's box pieces and accented letters are the glyphs of our cells
// (DOSBox's own us layout loads 858, whose B5h is an accented A where 437
// has a box piece); pl has no 437 table and brings its own, 852.
TEST_F(DosGuest, TheCodePageIs437WhereTheLayoutHasIt) {
    const struct {
        const char* layout;
        const char* line;
    } cases[] = {{"us", "CP 437\n"}, {"gr", "CP 437\n"}, {"pl", "CP 852\n"}};
    for (const auto& c : cases) {
        Machine machine;
        machine.set("programs", "dos_emulator = dosbox");
        machine.set("programs", std::string("dos_keyboard = ") + c.layout);
        copy_program(machine, "CODEPAGE");
        machine.keys("");
        scenario::Result r = machine.run("COMMAND.COM", {"/C", "codepage"});
        EXPECT_EQ(r.exit_code, 0) << c.layout << ": " << r.err;
        EXPECT_EQ(r.out, c.line) << c.layout;
    }
}

// The BIOS tick count of each "T ticks turns" line TICKS.COM printed.
std::vector<long> ticks_printed(const std::string& out) {
    std::vector<long> ticks;
    std::istringstream lines(out);
    std::string word;
    long count = 0, turns = 0;
    while (lines >> word >> count >> turns)
        if (word == "T") ticks.push_back(count);
    return ticks;
}

// Once the program runs DOSBox's clock has the host's pace (the library
// puts it ahead only while DOSBox shows its logo, before the machine
// starts). Two keys 2 s apart by the script's real milliseconds find the
// BIOS count 2 * 18.2065 = 36.4 ticks further on; the band is wide, as the
// key's way into DOSBox and a loaded machine add their own delays.
TEST_F(DosGuest, TheBiosClockKeepsTheHostsPace) {
    m.keys("wait 300 a wait 2000 a Esc");
    scenario::Result r = run_batch("ticks\r\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<long> ticks = ticks_printed(r.out);
    ASSERT_EQ(ticks.size(), 2u) << r.out;
    EXPECT_GE(ticks[1] - ticks[0], 30) << r.out;
    EXPECT_LE(ticks[1] - ticks[0], 44) << r.out;
}

// Processes whose command line names something under folder.
int processes_naming(const fs::path& folder) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (line.find(folder.string()) != std::string::npos) ++found;
    }
    return found;
}

std::set<std::string> tree(const fs::path& top) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(top))
        names.insert(fs::relative(entry.path(), top).string());
    return names;
}

// DOSBox dies with the process that started it, however that ends: a
// SIGKILL of COMMAND.COM's group (DOSBox has a group of its own) leaves no
// DOSBox, and the drive holds what it held.
TEST_F(DosGuest, KillingItsStarterLeavesNoDosboxAndNothingInTheDrive) {
    fs::path runtime = m.root() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string old = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    m.keys("wait 100000 x");
    std::set<std::string> before = tree(m.drive('C'));
    scenario::Result r =
        m.run_killed_after(std::chrono::milliseconds(3000), "COMMAND.COM", {"/C", "forever"});
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(r.exit_code, 128 + 9) << r.err;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (processes_naming(runtime) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(processes_naming(runtime), 0);
    EXPECT_EQ(tree(m.drive('C')), before);
}

} // namespace

// The machine's BEFORE.COM and AFTER.COM in real DOSBox, with the test
// programs of tests/dos: our cells, cursor, Caps Lock and typed-ahead keys
// reach the DOS program, and what it leaves on the screen and unread in the
// keyboard buffer comes back in AFTER.DAT; a graphics mode gives the short
// record; exit codes come back as ERRORLEVEL.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dosbox/guest_programs.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;

bool dosbox_installed() {
    return ::system("command -v dosbox > /dev/null 2>&1") == 0;
}

constexpr int columns = 80, rows = 25;
constexpr std::size_t cells_size = columns * rows * 2;

// 2031-07-09 23:58:00 as BEFORE.DAT holds it: the year a word (2031 is
// 07EFh), month, day, then the BIOS's ticks since midnight, 1193180 / 65536
// a second: 86280 s * 1193180 / 65536 = 1570855.26, rounded up as the
// machine does (DOS reads ticks back rounding down) to 1570856 (17F828h),
// all little-endian.
const std::string test_clock = std::string("\xEF\x07\x07\x09\x28\xF8\x17\x00", 8);

// BEFORE.DAT: the cells, the cursor's column and row, Caps Lock, the number
// of keys and the keys (ASCII low, scan code high) in room for 15, then the
// date and time; always 4042 bytes.
std::string before_data(const std::string& cells, int column, int row, bool caps_lock,
                        const std::vector<std::uint16_t>& keys) {
    std::string data = cells;
    data += static_cast<char>(column);
    data += static_cast<char>(row);
    data += static_cast<char>(caps_lock ? 1 : 0);
    data += static_cast<char>(keys.size());
    for (std::uint16_t key : keys) {
        data += static_cast<char>(key & 0xFF);
        data += static_cast<char>(key >> 8);
    }
    data.resize(4034, '\0');
    return data + test_clock;
}

// Every character and many attributes, none repeating along a row.
std::string patterned_cells() {
    std::string cells;
    for (int at = 0; at < columns * rows; ++at) {
        cells += static_cast<char>(at % 256);
        cells += static_cast<char>((at * 7 + at / 256) % 256);
    }
    return cells;
}

// Batch lines that write "E<ERRORLEVEL>" into the file name: IF ERRORLEVEL n
// holds for n and above, so the last one that holds sets the code.
std::vector<std::string> code_into(const std::string& name) {
    std::vector<std::string> lines = {"set RC=0"};
    for (int level = 1; level <= 255; ++level)
        lines.push_back("if errorlevel " + std::to_string(level) +
                        " set RC=" + std::to_string(level));
    lines.push_back("echo E%RC%> " + name);
    return lines;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One DOSBox run as the machine makes it: the folder W: holds BEFORE.COM,
// AFTER.COM, the test programs and the files given, and RUN.BAT (echo off)
// runs the lines there. DOSBox ends itself at the end of its autoexec.
// Returns the folder.
fs::path run_dosbox(Machine& machine, const std::map<std::string, std::string>& files,
                    const std::vector<std::string>& lines) {
    fs::path work = machine.root() / "run";
    fs::create_directories(work);
    machine.write(work / "BEFORE.COM",
                  std::string(reinterpret_cast<const char*>(guest_programs::before_com),
                              guest_programs::before_com_size));
    machine.write(work / "AFTER.COM",
                  std::string(reinterpret_cast<const char*>(guest_programs::after_com),
                              guest_programs::after_com_size));
    for (const auto& entry : fs::directory_iterator(ROAMER_DOS_TEST_PROGRAMS))
        fs::copy_file(entry.path(), work / entry.path().filename());
    for (const auto& [name, bytes] : files) machine.write(work / name, bytes);
    std::string batch = "@echo off\r\nW:\r\n";
    for (const std::string& line : lines) batch += line + "\r\n";
    machine.write(work / "RUN.BAT", batch);
    fs::path config = machine.write(machine.root() / "dosbox.conf",
                                    "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n"
                                    "[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                                    "[speaker]\npcspeaker=false\n[autoexec]\n"
                                    "mount W \"" +
                                        work.string() + "\"\ncall W:\\RUN.BAT\nexit\n");
    // No window: the dummy video driver, with no display in the environment.
    scenario::Result result = machine.run(
        "/usr/bin/env", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                         "HOME=" + machine.root().string(), "dosbox", "-conf", config.string()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return work;
}

std::string file_or_none(const fs::path& path) {
    return fs::exists(path) ? Machine::read(path) : std::string("(none)");
}

// The DOS console's way of writing: text at the cursor, in the attribute
// already there, CR LF moving to the next row's start.
struct Screen {
    std::string cells;
    int column = 0, row = 0;
    void put(const std::string& text, int attribute = -1) {
        for (char c : text) {
            if (c == '\r') {
                column = 0;
            } else if (c == '\n') {
                ++row;
            } else {
                std::size_t at = (static_cast<std::size_t>(row) * columns + column) * 2;
                cells[at] = c;
                if (attribute >= 0) cells[at + 1] = static_cast<char>(attribute);
                ++column;
            }
        }
    }
};

TEST(DosPrograms, TheScreenAndKeysGoInAndWhatTheProgramWroteComesBack) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    Machine machine;
    // The BIOS buffer's fifteen keys, each with the line TEXTKEYS prints for
    // it (ASCII, scan code); the last is Esc, which ends it.
    const std::vector<std::pair<std::uint16_t, std::string>> keys = {
        {0x1E61, "K 61 1E"}, // a
        {0x2C5A, "K 5A 2C"}, // Shift+Z
        {0x3B00, "K 00 3B"}, // F1
        {0x4400, "K 00 44"}, // F10
        {0x5400, "K 00 54"}, // Shift+F1
        {0x4800, "K 00 48"}, // Up
        {0x5000, "K 00 50"}, // Down
        {0x4B00, "K 00 4B"}, // Left
        {0x4D00, "K 00 4D"}, // Right
        {0x1C0D, "K 0D 1C"}, // Enter
        {0x0E08, "K 08 0E"}, // Backspace
        {0x0F09, "K 09 0F"}, // Tab
        {0x3920, "K 20 39"}, // Space
        {0x0231, "K 31 02"}, // 1
        {0x011B, "K 1B 01"}, // Esc
    };
    std::vector<std::uint16_t> codes;
    for (const auto& key : keys) codes.push_back(key.first);
    const std::string cells = patterned_cells();
    // The cursor near the top, so seventeen lines of output do not scroll.
    fs::path work = run_dosbox(machine, {{"BEFORE.DAT", before_data(cells, 37, 2, true, codes)}},
                               std::vector<std::string>{"BEFORE"} + code_into("BEFORE.TXT") +
                                   std::vector<std::string>{"SHIFTS"} + code_into("SHIFTS.TXT") +
                                   std::vector<std::string>{"TEXTKEYS", "AFTER"});

    EXPECT_TRUE(fs::exists(work / "SHOWN"));
    EXPECT_EQ(file_or_none(work / "BEFORE.TXT"), "E0\r\n");
    // Caps Lock is bit 6 (64) of the shift flags; nothing else is held.
    EXPECT_EQ(file_or_none(work / "SHIFTS.TXT"), "E64\r\n");

    Screen expected{cells, 37, 2};
    expected.put("FIRST LINE\r\n");
    expected.put("RED ON BLUE", 0x1C); // light red (C) on blue (1)
    expected.put("\r\n");
    for (const auto& key : keys) expected.put(key.second + "\r\n");
    std::string after = file_or_none(work / "AFTER.DAT");
    // The cells and a count of no keys: TEXTKEYS read them all.
    ASSERT_EQ(after.size(), 5 + cells_size + 1);
    EXPECT_EQ(after.back(), '\0');
    // Mode 3, 80 columns, 25 rows; the cursor below the last line.
    EXPECT_EQ(after.substr(0, 5), (std::string{3, 80, 24, 0, 19}));
    ASSERT_EQ(expected.row, 19);
    for (int row = 0; row < rows; ++row)
        EXPECT_EQ(after.substr(5 + row * columns * 2, columns * 2),
                  expected.cells.substr(row * columns * 2, columns * 2))
            << "row " << row;
}

TEST(DosPrograms, BeforeSetsAndClearsCapsLock) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    Machine machine;
    std::string blank(cells_size, '\0');
    fs::path work = run_dosbox(
        machine,
        {{"BEFORE.DAT", before_data(blank, 0, 0, true, {})},
         {"OFF.DAT", before_data(blank, 0, 0, false, {})}},
        std::vector<std::string>{"BEFORE", "SHIFTS"} + code_into("ON.TXT") +
            std::vector<std::string>{"copy OFF.DAT BEFORE.DAT > NUL", "BEFORE", "SHIFTS"} +
            code_into("OFF.TXT"));
    EXPECT_EQ(file_or_none(work / "ON.TXT"), "E64\r\n");
    EXPECT_EQ(file_or_none(work / "OFF.TXT"), "E0\r\n");
}

// A kept DOSBox's clock fell behind while it was stopped: BEFORE sets the
// machine's date and time (CLOCK prints DOS's), and text mode where the
// program before left another.
TEST(DosPrograms, BeforeSetsTheDateTheTimeAndTextMode) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    Machine machine;
    std::string blank(cells_size, '\0');
    fs::path work = run_dosbox(machine, {{"BEFORE.DAT", before_data(blank, 0, 0, false, {})}},
                               {"MODE13 KEEP", "BEFORE", "CLOCK > CLOCK.TXT", "AFTER"});
    EXPECT_EQ(file_or_none(work / "CLOCK.TXT"), "2031-07-09 23:58\r\n");
    std::string after = file_or_none(work / "AFTER.DAT");
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ(after[0], 3) << "the video mode after BEFORE";
}

TEST(DosPrograms, BeforeWithoutWholeDataStillMakesShown) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    Machine machine;
    // A BEFORE.DAT one byte short, then none at all: exit 1 and SHOWN both times.
    std::string short_data = before_data(std::string(cells_size, '\x01'), 0, 0, false, {});
    short_data.pop_back();
    fs::path work =
        run_dosbox(machine, {{"BEFORE.DAT", short_data}},
                   std::vector<std::string>{"BEFORE"} + code_into("SHORT.TXT") +
                       std::vector<std::string>{"if exist SHOWN echo yes> SHORTSH.TXT", "del SHOWN",
                                                "del BEFORE.DAT", "BEFORE"} +
                       code_into("NONE.TXT") + std::vector<std::string>{"AFTER"});
    EXPECT_EQ(file_or_none(work / "SHORT.TXT"), "E1\r\n");
    EXPECT_EQ(file_or_none(work / "SHORTSH.TXT"), "yes\r\n");
    EXPECT_EQ(file_or_none(work / "NONE.TXT"), "E1\r\n");
    EXPECT_TRUE(fs::exists(work / "SHOWN"));
    // The short file's cells (character 01h) were not shown.
    std::string after = file_or_none(work / "AFTER.DAT");
    ASSERT_EQ(after.size(), 5 + cells_size + 1);
    int shown = 0;
    for (std::size_t at = 5; at < 5 + cells_size; at += 2) shown += after[at] == '\x01';
    EXPECT_EQ(shown, 0);
}

TEST(DosPrograms, AfterRecordsTheVideoMode) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    Machine machine;
    // MODE13 KEEP ends in mode 13h (19): 40 columns, and DOSBox's BIOS keeps
    // 24 as rows - 1. Plain MODE13 reads the Enter BEFORE stored and sets
    // text mode 3 back: a cleared screen, spaces in light grey (07).
    std::string blank(cells_size, '\0');
    fs::path work = run_dosbox(
        machine, {{"BEFORE.DAT", before_data(blank, 5, 5, false, {0x1C0D})}},
        {"MODE13 KEEP", "AFTER", "copy AFTER.DAT GRAPHICS.DAT > NUL", "BEFORE", "MODE13", "AFTER"});
    // The 5 bytes and a count of no keys.
    EXPECT_EQ(file_or_none(work / "GRAPHICS.DAT"), (std::string{19, 40, 24, 0, 0, 0}));
    std::string text = file_or_none(work / "AFTER.DAT");
    ASSERT_EQ(text.size(), 5 + cells_size + 1);
    EXPECT_EQ(text.substr(0, 5), (std::string{3, 80, 24, 0, 0}));
    std::string cleared;
    for (int at = 0; at < columns * rows; ++at) cleared += " \x07";
    EXPECT_EQ(text.substr(5, cells_size), cleared);
}

// The keys the program left unread in DOSBox's BIOS buffer come back after
// the cells, oldest first, and the buffer is left empty: a second AFTER
// finds none. In mode 13h they follow the 5 bytes.
TEST(DosPrograms, AfterTakesTheKeysLeftUnread) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    Machine machine;
    std::string blank(cells_size, '\0');
    // a 1Eh, b 30h, F1 (0, 3Bh); then Enter for MODE13 KEEP to leave unread.
    fs::path work =
        run_dosbox(machine,
                   {{"BEFORE.DAT", before_data(blank, 0, 0, false, {0x1E61, 0x3062, 0x3B00})},
                    {"KEYS.DAT", before_data(blank, 0, 0, false, {0x1C0D})}},
                   {"BEFORE", "AFTER", "copy AFTER.DAT FIRST.DAT > NUL", "AFTER",
                    "copy AFTER.DAT SECOND.DAT > NUL", "copy KEYS.DAT BEFORE.DAT > NUL", "BEFORE",
                    "MODE13 KEEP", "AFTER"});
    std::string first = file_or_none(work / "FIRST.DAT");
    ASSERT_EQ(first.size(), 5 + cells_size + 7);
    EXPECT_EQ(first.substr(5 + cells_size), (std::string{3, 'a', 0x1E, 'b', 0x30, 0, 0x3B}));
    std::string second = file_or_none(work / "SECOND.DAT");
    ASSERT_EQ(second.size(), 5 + cells_size + 1);
    EXPECT_EQ(second.back(), '\0');
    EXPECT_EQ(file_or_none(work / "AFTER.DAT"), (std::string{19, 40, 24, 0, 0, 1, 13, 0x1C}));
}

TEST(DosPrograms, ExitCodesComeBackAsErrorlevel) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    Machine machine;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"EXITCODE", "E42\r\n"}, // no number: 42
        {"EXITCODE 0", "E0\r\n"},
        {"EXITCODE 7", "E7\r\n"},
        {"EXITCODE   255", "E255\r\n"},
    };
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < cases.size(); ++at)
        lines = lines + std::vector<std::string>{cases[at].first} +
                code_into("CODE" + std::to_string(at) + ".TXT");
    fs::path work = run_dosbox(machine, {}, lines);
    for (std::size_t at = 0; at < cases.size(); ++at)
        EXPECT_EQ(file_or_none(work / ("CODE" + std::to_string(at) + ".TXT")), cases[at].second)
            << cases[at].first;
}

} // namespace

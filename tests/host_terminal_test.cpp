// Host programs on the screen: the emulator's screen as code page 437
// cells in the PC's colours, the seeded prompt, the keys as a terminal
// sends them, and real children on the pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/terminal/host_terminal.h"

namespace {

namespace fs = std::filesystem;
using host_terminal::Hooks;

// Blank here is a space in 0x07, light grey on black, not the zero byte the braces leave, so
// expectations that compare with spaces hold. The cursor starts in the top left cell, which is why
// most cases below look for their text at row 0, column 0.
screen::TextScreen blank_screen() {
    screen::TextScreen cells{};
    for (auto& row : cells.cells)
        for (screen::Cell& cell : row) cell = {' ', 0x07};
    return cells;
}

// Reads count cells from column on with no bounds check, so column + count must stay within the
// row's 80. The result holds raw code page 437 bytes, which is why callers compare it with escapes
// such as "\xC4" and not with UTF-8 text.
std::string row_text(const screen::TextScreen& cells, int row, int column, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>(cells.cells[row][column + i].character);
    return text;
}

// The cells after the child's output arrived in these pieces.
screen::TextScreen cells_after(const std::vector<std::string>& pieces,
                               const screen::TextScreen& seed = blank_screen()) {
    // Each piece is its own feed() call, so where a test splits its output is part of what it
    // tests. The cells are copied into a fresh blank screen, not into the seed: seeded text found
    // in the result has come through the relay.
    auto relay = host_terminal::make_relay(seed);
    for (const std::string& piece : pieces) host_terminal::feed(*relay, piece);
    screen::TextScreen cells = blank_screen();
    host_terminal::copy_cells(*relay, cells);
    return cells;
}

// Attributes keep the background in the high four bits and the foreground in the low four. Red on
// blue would be 0x14, so reversed it is 0x41. The top bit is blink (0x07 becomes 0x87), which
// leaves three bits for the background: yellow is nearest to 14, and its dark twin 14 - 8 = 6
// gives 0x67.
TEST(HostTerminalRelay, OutputBecomesPcCells) {
    // Colours: a terminal's red is 1 and blue 4, the PC's blue 1 and red 4.
    // Nearest of the 16 by squared distance of r, g, b: ff0000 is 85 from
    // AA0000 (4) and 120 from FF5555 (12); ffff00 and ff0 are 85 from FFFF55 (14).
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        // Counted from 0, while the escape sequences count from 1: "\x1b[5;10H" puts its X at row
        // 4, column 9.
        int row, column;
        // One byte for each cell, not for each character sent: the euro gives one question mark
        // and the wide han two, so "€中x" fills four cells.
        std::string characters;
        std::uint8_t attribute;
    } cases[] = {
        {"single and double lines", {"─│┌═║╔"}, 0, 0, "\xC4\xB3\xDA\xCD\xBA\xC9", 0x07},
        {"accents", {"éü"}, 0, 0, "\x82\x81", 0x07},
        {"lacking: euro, a wide han in both its cells", {"€中x"}, 0, 0, "???x", 0x07},
        {"utf-8 split between reads", {"\xE2\x94", "\x80"}, 0, 0, "\xC4", 0x07},
        {"red", {"\x1b[31mR"}, 0, 0, "R", 0x04},
        {"blue", {"\x1b[34mB"}, 0, 0, "B", 0x01},
        {"bright red", {"\x1b[91mR"}, 0, 0, "R", 0x0C},
        {"blue background", {"\x1b[44mB"}, 0, 0, "B", 0x17},
        {"bright background as its dark twin", {"\x1b[104mB"}, 0, 0, "B", 0x17},
        {"256 colours: red cube corner", {"\x1b[38;5;196mC"}, 0, 0, "C", 0x04},
        {"256 colours: yellow cube corner", {"\x1b[38;5;226mC"}, 0, 0, "C", 0x0E},
        {"true colour foreground", {"\x1b[38;2;85;255;85mT"}, 0, 0, "T", 0x0A},
        {"true colour background, dark twin", {"\x1b[48;2;255;255;0mT"}, 0, 0, "T", 0x67},
        {"bold is the bright bit", {"\x1b[1;32mb"}, 0, 0, "b", 0x0A},
        {"bold default", {"\x1b[1mb"}, 0, 0, "b", 0x0F},
        {"reverse default", {"\x1b[7mr"}, 0, 0, "r", 0x70},
        {"reverse colours", {"\x1b[7;31;44mr"}, 0, 0, "r", 0x41},
        {"blink", {"\x1b[5mk"}, 0, 0, "k", 0x87},
        {"reset to default colours", {"\x1b[31;44m\x1b[0mD"}, 0, 0, "D", 0x07},
        {"default foreground and background", {"\x1b[31;44m\x1b[39;49mD"}, 0, 0, "D", 0x07},
        {"cursor position", {"\x1b[5;10HX"}, 4, 9, "X", 0x07},
        {"erase display", {"abc\x1b[2J"}, 0, 0, "   ", 0x07},
        {"erase display in the pen's background", {"abc\x1b[44m\x1b[2J"}, 0, 0, "   ", 0x17},
        {"erase to end of line", {"abcdef\x1b[1;3H\x1b[K"}, 0, 0, "ab    ", 0x07},
        {"line feed and return", {"one\r\ntwo"}, 1, 0, "two", 0x07},
    };
    for (const Case& c : cases) {
        screen::TextScreen cells = cells_after(c.pieces);
        // The length of the expected text decides how many cells are compared, so trailing spaces
        // count: "ab" and four spaces checks that the cells of c to f were erased. The attribute
        // is checked in the first of these cells only.
        EXPECT_EQ(row_text(cells, c.row, c.column, c.characters.size()), c.characters) << c.name;
        EXPECT_EQ(cells.cells[c.row][c.column].attribute, c.attribute) << c.name;
    }
}

// Column 10 counted from 1 is column 9 from 0, and the two letters move the cursor on to 11.
TEST(HostTerminalRelay, CursorFollowsOutput) {
    screen::TextScreen cells = cells_after({"\x1b[5;10Hab"});
    EXPECT_EQ(cells.cursor_row, 4);
    EXPECT_EQ(cells.cursor_column, 11);
}

TEST(HostTerminalRelay, EveryByteAndAttributeSurvivesTheSeed) {
    // Cell i holds byte i in attribute i: every glyph, every colour pair,
    // blink; byte 0 shows blank, so it comes back as a space.
    screen::TextScreen seed = blank_screen();
    // The 256 cells fill rows 0 to 2 and the first 16 columns of row 3; byte 200, for one, lies at
    // row 2, column 40. From 128 on the attribute has the blink bit set.
    for (int i = 0; i < 256; ++i)
        seed.cells[i / 80][i % 80] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
    screen::TextScreen cells = cells_after({}, seed);
    for (int i = 0; i < 256; ++i) {
        const screen::Cell& cell = cells.cells[i / 80][i % 80];
        EXPECT_EQ(cell.character, i == 0 ? ' ' : i) << "byte " << i;
        // Attribute 0 has to come back as 0 too, although the character in its cell changes to a
        // space.
        EXPECT_EQ(cell.attribute, i) << "attribute " << i;
    }
}

// A screen as the program left it, with a typed command in 0x1E and the cursor just after it, at
// column 7. The row must be at least 1, because the row above gets a marker.
screen::TextScreen prompt_screen(int row) {
    screen::TextScreen seed = blank_screen();
    std::string prompt = "C:\\>dir";
    for (std::size_t i = 0; i < prompt.size(); ++i)
        seed.cells[row][i] = {static_cast<std::uint8_t>(prompt[i]), 0x1E};
    // The marker has a colour of its own, so a test can tell that the seed moved up by one row
    // with its attributes, not just that the prompt was drawn again.
    seed.cells[row - 1][0] = {'#', 0x4F};
    seed.cursor_row = static_cast<std::uint8_t>(row);
    seed.cursor_column = static_cast<std::uint8_t>(prompt.size());
    return seed;
}

TEST(HostTerminalRelay, OutputGoesOnBelowTheSeededPrompt) {
    // The first return and line feed leave the prompt's row 2 for row 3, and the second pair ends
    // on row 4 at column 0.
    screen::TextScreen cells = cells_after({"\r\nfile.txt\r\n"}, prompt_screen(2));
    EXPECT_EQ(row_text(cells, 2, 0, 7), "C:\\>dir");
    EXPECT_EQ(cells.cells[2][0].attribute, 0x1E);
    EXPECT_EQ(row_text(cells, 3, 0, 8), "file.txt");
    EXPECT_EQ(cells.cells[3][0].attribute, 0x07); // the seed's colours end with it
    EXPECT_EQ(cells.cursor_row, 4);
    EXPECT_EQ(cells.cursor_column, 0);
}

TEST(HostTerminalRelay, OutputAtTheBottomScrollsTheSeedUp) {
    // The prompt stands on the last row, so its line feed scrolls everything up by one: the marker
    // goes from 23 to 22, the prompt from 24 to 23, and the new text takes row 24.
    screen::TextScreen cells = cells_after({"\r\nnext"}, prompt_screen(24));
    EXPECT_EQ(row_text(cells, 22, 0, 1), "#");
    EXPECT_EQ(cells.cells[22][0].attribute, 0x4F);
    EXPECT_EQ(row_text(cells, 23, 0, 7), "C:\\>dir");
    EXPECT_EQ(row_text(cells, 24, 0, 4), "next");
}

// Turns a whole screen into one string, so that a single comparison covers characters, colours and
// cursor. A cell becomes three characters: a space in 0x07 is " Ha", one in 0x1E is " Ob".
std::string screen_text(const screen::TextScreen& cells) {
    std::string text;
    for (const auto& row : cells.cells) {
        for (const screen::Cell& cell : row) {
            text += static_cast<char>(cell.character);
            text += static_cast<char>('A' + (cell.attribute & 0x0F));
            text += static_cast<char>('a' + (cell.attribute >> 4));
        }
        text += '\n';
    }
    // The cursor is part of the string, so two screens that look alike but would go on writing in
    // different places compare as different.
    return text + std::to_string(cells.cursor_row) + "," + std::to_string(cells.cursor_column);
}

std::string numbered_lines(int count, const std::string& end, std::size_t width = 6) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        while (line.size() < width) line += static_cast<char>('a' + (line.size() + i) % 26);
        text += line + end;
    }
    return text;
}

// Output in one piece, where the relay may pass over what has scrolled away,
// ends as the same output byte by byte, where it never can.
TEST(HostTerminalRelay, OutputThatScrollsAwayLeavesTheSameScreen) {
    const struct {
        const char* what;
        int prompt_row;
        std::string output;
    } cases[] = {
        {"lines from the bottom row", 24, numbered_lines(200, "\r\n")},
        {"lines that wrap, tabs and backspaces", 24,
         numbered_lines(120, "\t+\b-\r\n", 150) + "tail without a return"},
        {"line feeds without returns", 24, numbered_lines(60, "\n")},
        {"returns and line feeds mixed", 24,
         numbered_lines(30, "\n") + numbered_lines(40, "\r\n") + numbered_lines(30, "\n")},
        {"a prompt near the top", 3, numbered_lines(100, "\r\n")},
        // Below its scroll region the cursor never scrolls: the lines overlap.
        {"a scroll region set first", 24,
         "\x1b[1;10r\x1b[25;1H" + numbered_lines(50, "\r\n", 70) + numbered_lines(30, "\r\n")},
        {"a colour set first", 24, "\x1b[41;33m" + numbered_lines(100, "\r\n") + "\x1b[0m"},
        {"newline mode set first", 24, "\x1b[20h" + numbered_lines(100, "\n")},
    };
    for (const auto& c : cases) {
        // The reference run: the same output as strings of one byte each.
        std::vector<std::string> bytes;
        for (char byte : c.output) bytes.emplace_back(1, byte);
        screen::TextScreen seed = prompt_screen(c.prompt_row);
        EXPECT_EQ(screen_text(cells_after({c.output}, seed)), screen_text(cells_after(bytes, seed)))
            << c.what;
        // Pieces as a pseudo-terminal hands them over.
        std::vector<std::string> pieces;
        // Only the case with lines that wrap is longer than one such piece: 120 lines of 156 bytes
        // and a tail of 21 make 18741 bytes, so five pieces. The cuts may fall inside a line.
        for (std::size_t at = 0; at < c.output.size(); at += 4095)
            pieces.push_back(c.output.substr(at, 4095));
        EXPECT_EQ(screen_text(cells_after(pieces, seed)), screen_text(cells_after(bytes, seed)))
            << c.what;
    }
}

TEST(HostTerminalRelay, AFullScreenProgramLeavesThePromptAsItWas) {
    // Mode 1049 switches to the alternate screen and saves the cursor; leaving it brings both
    // back. The two pieces make the switch and the return separate feeds. Row 0 was blank in the
    // seed, so any text there would be left over from the full screen program.
    screen::TextScreen cells =
        cells_after({"\x1b[?1049h\x1b[2J\x1b[1;1Hfull screen", "\x1b[?1049l"}, prompt_screen(2));
    EXPECT_EQ(row_text(cells, 0, 0, 11), std::string(11, ' '));
    EXPECT_EQ(row_text(cells, 2, 0, 7), "C:\\>dir");
    EXPECT_EQ(cells.cursor_row, 2);
    EXPECT_EQ(cells.cursor_column, 7);
}

// libvterm 0.1 writes over its own state at a control sequence's 16th
// separator (and crashes when freed): such output, split anywhere, leaves
// the emulator whole and what follows it where it belongs.
TEST(HostTerminalRelay, AControlSequenceWithTooManyArgumentsIsHarmless) {
    const std::string separators(40, ';');
    // The first output has all 40 separators in one piece. The second spreads them over three
    // pieces and adds colons, so the count must carry over from one feed to the next.
    const std::vector<std::string> outputs[] = {
        {"\x1b[" + separators + "m", "ok\x1b[2;3HX"},
        {"\x1b[", separators.substr(0, 10), separators.substr(10) + ":::H", "ok\x1b[2;3HX"},
    };
    for (const auto& pieces : outputs) {
        screen::TextScreen cells = cells_after(pieces);
        // The long sequences end in m and in H with no numbers given, so whether they are carried
        // out or dropped, the cursor is still at the top left when "ok" arrives.
        EXPECT_EQ(row_text(cells, 0, 0, 2), "ok");
        EXPECT_EQ(row_text(cells, 1, 2, 1), "X");
        EXPECT_EQ(cells.cursor_row, 1);
        EXPECT_EQ(cells.cursor_column, 3);
    }
}

TEST(HostTerminalRelay, QueriesAreAnswered) {
    auto relay = host_terminal::make_relay(blank_screen());
    // The child moves to row 3, column 5 and then asks for the cursor position. The report counts
    // from 1 as the request does, so the same numbers come back.
    host_terminal::feed(*relay, "\x1b[3;5H\x1b[6n");
    EXPECT_EQ(host_terminal::take_replies(*relay), "\x1b[3;5R");
    // Taking the replies empties them; otherwise the child would get the same answer again at the
    // next take.
    EXPECT_EQ(host_terminal::take_replies(*relay), "");
}

// A BIOS pair: scan code high, ascii low.
constexpr std::uint16_t pair(int scan, int ascii) {
    // The shift is done in int, hence the cast back to 16 bits. Up, pair(72, 0), is 0x4800 and
    // Ctrl+C, pair(46, 3), is 0x2E03.
    return static_cast<std::uint16_t>(scan << 8 | ascii);
}

TEST(HostTerminalKeys, KeysAsATerminalSendsThem) {
    // The bytes are what libvterm 0.1.4 sends: cursor keys as CSI in the
    // normal mode, SS3 once the child sets application cursor keys; F1-F4
    // as SS3 P-S, the rest as CSI n ~; Backspace as DEL, as xterm sends it.
    struct Case {
        const char* name;
        // Neither half is enough alone: Backspace and Ctrl+H share ascii 8 and differ in scan
        // code, while Tab and Shift+Tab share scan code 15 and differ in ascii. With scan code 0
        // the ascii byte is a code page 437 character, sent as UTF-8.
        std::uint16_t key;
        const char* mode; // what the child wrote before
        std::string bytes;
    } cases[] = {
        {"Up", pair(72, 0), "", "\x1b[A"},
        {"Down", pair(80, 0), "", "\x1b[B"},
        {"Left", pair(75, 0), "", "\x1b[D"},
        {"Right", pair(77, 0), "", "\x1b[C"},
        {"Up, application cursor keys", pair(72, 0), "\x1b[?1h", "\x1bOA"},
        {"Home", pair(71, 0), "", "\x1b[H"},
        {"End", pair(79, 0), "", "\x1b[F"},
        {"PgUp", pair(73, 0), "", "\x1b[5~"},
        {"PgDn", pair(81, 0), "", "\x1b[6~"},
        {"Ins", pair(82, 0), "", "\x1b[2~"},
        {"Del", pair(83, 0), "", "\x1b[3~"},
        {"F1", pair(59, 0), "", "\x1bOP"},
        {"F5", pair(63, 0), "", "\x1b[15~"},
        {"F10", pair(68, 0), "", "\x1b[21~"},
        {"F11", pair(133, 0), "", "\x1b[23~"},
        {"F12", pair(134, 0), "", "\x1b[24~"},
        {"Shift+F1", pair(84, 0), "", "\x1b[1;2P"},
        {"Ctrl+Left", pair(115, 0), "", "\x1b[1;5D"},
        {"Shift+Tab", pair(15, 0), "", "\x1b[Z"},
        {"Alt+x", pair(45, 0), "", "\x1bx"},
        {"Enter", pair(28, 13), "", "\r"},
        {"Esc", pair(1, 27), "", "\x1b"},
        {"Tab", pair(15, 9), "", "\t"},
        {"Backspace", pair(14, 8), "", "\x7f"},
        {"Ctrl+H", pair(35, 8), "", "\x08"},
        {"Ctrl+C", pair(46, 3), "", "\x03"},
        {"a", pair(30, 'a'), "", "a"},
        {"code page 437 e acute", pair(0, 0x82), "", "é"},
        {"a scan code without a key", pair(200, 0), "", ""},
    };
    for (const Case& c : cases) {
        // A fresh relay for each key, so that the application cursor mode set for one Up does not
        // change what Home and the keys after it send.
        auto relay = host_terminal::make_relay(blank_screen());
        host_terminal::feed(*relay, c.mode);
        EXPECT_EQ(host_terminal::key_bytes(*relay, c.key), c.bytes) << c.name;
    }
}

// A terminal puts a CR before each line feed the child writes, and written_bytes() takes that one
// out again: "\r\r\n" loses one CR and keeps the other. A CR at the end of a piece can't be judged
// until the next byte is seen, so held carries it to the next call.
TEST(HostTerminalEcho, TheReturnsTheTerminalAddedComeOut) {
    struct Case {
        std::vector<std::string> passed;
        std::string written;
    } cases[] = {
        {{"a\r\nb\r\n"}, "a\nb\n"},         {{"a\r\r\nb"}, "a\r\nb"}, // the child's own CR stays
        {{"a\r", "\nb"}, "a\nb"},                                     // split between reads
        {{"a\r", "b\r"}, "a\rb\r"},     // a CR of the child's, the last flushed
        {{"a\r", "\r", "\n"}, "a\r\n"}, // a CR held over a piece of one CR
        {{"\x1b[31mx\r\n"}, "\x1b[31mx\n"},
    };
    for (const Case& c : cases) {
        bool held = false;
        std::string written;
        for (const std::string& piece : c.passed)
            written += host_terminal::written_bytes(piece, held);
        // An empty piece marks the end of the output: a CR still held has no line feed after it,
        // so it was the child's and must come out. Without this call, "a\r" and "b\r" would lose
        // their last byte.
        written += host_terminal::written_bytes("", held);
        EXPECT_EQ(written, c.written);
        EXPECT_FALSE(held);
    }
}

// Real children: #! scripts in a temporary folder.
class HostTerminalRun : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "roamer-host-terminal-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // mkdtemp() has written the real name into pattern. canonical() resolves symbolic links in
        // it, so the folder can be compared with what the child's pwd -P prints.
        folder = fs::canonical(pattern);
        // Keeps a copy of the latest cells, so after run() the tests look at the last screen
        // shown, and hooks that run meanwhile can look at the screen so far.
        hooks.show = [this](const screen::TextScreen& cells) {
            shown = cells;
            ++shows;
        };
        hooks.echo = [this](std::string_view bytes) { echoed += bytes; };
    }
    // A test that closes an end of the pipe itself must set it to -1, or its number would be
    // closed a second time here. Removing the folder reports into an error code, so a failure
    // there neither throws nor fails the test.
    void TearDown() override {
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string script(const std::string& name, const std::string& body) {
        fs::path path = folder / name;
        // The unnamed stream closes at the end of this statement. The script must be complete and
        // no longer open for writing when it is run, or Linux refuses to execute it.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    // Keys from a pipe, as the screen wakes a program: one byte per wake-up.
    void give_keys(std::deque<int> given) {
        // Non-blocking, so a read from the empty pipe returns at once. Close-on-exec, so the child
        // gets no copy of the write end; such a copy would keep the pipe open after the test
        // closes its own.
        ASSERT_EQ(::pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0);
        keys = std::move(given);
        hooks.wake_fd = wake[0];
        hooks.drain = [this] {
            char bytes[64];
            // False only at the end of the pipe, when read() returns 0. Bytes read and the -1 of
            // an empty pipe both count as the screen still being there.
            return ::read(wake[0], bytes, sizeof bytes) != 0;
        };
        hooks.take_key = [this] {
            // -1 means no key is waiting; it can't be mistaken for a BIOS pair, which is never
            // negative.
            if (keys.empty()) return -1;
            int key = keys.front();
            keys.pop_front();
            return key;
        };
        // One byte is written however many keys are queued, even for none, so a single wake-up has
        // to be enough for all the keys given.
        ASSERT_EQ(::write(wake[1], "k", 1), 1);
    }
    // A descriptor of -1 means that stream is not redirected. The script's path is the whole
    // command, and the child starts in the temporary folder from a blank screen.
    int run(const std::string& path, int input_fd = -1, int output_fd = -1) {
        return host_terminal::run({path}, folder.string(), input_fd, output_fd, blank_screen(),
                                  hooks);
    }
    // The whole file as bytes, or an empty string if it can't be opened. Inside this class the
    // name hides the system call, which is why drain writes ::read.
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
    Hooks hooks;
    screen::TextScreen shown = blank_screen();
    int shows = 0;
    std::string echoed;
    // The read end, then the write end; -1 where none is open.
    int wake[2] = {-1, -1};
    std::deque<int> keys;
};

TEST_F(HostTerminalRun, ColouredOutputReachesTheCellsAndStandardOutput) {
    // The doubled backslashes reach the script as they are, and the shell's printf turns them into
    // the escape and line end bytes. The first line ends in a CR of the child's own, the second in
    // a bare line feed.
    std::string written = "\\033[31mred\\033[0m plain\\r\\n\\033[1;34mbold blue\\033[0m\\n";
    EXPECT_EQ(run(script("colours.sh", "printf '" + written + "'\n")), 0);
    ASSERT_GT(shows, 0);
    EXPECT_EQ(row_text(shown, 0, 0, 9), "red plain");
    EXPECT_EQ(shown.cells[0][0].attribute, 0x04);
    EXPECT_EQ(shown.cells[0][4].attribute, 0x07);
    EXPECT_EQ(row_text(shown, 1, 0, 9), "bold blue");
    // Blue is 1 and bold adds the bright bit 8, so 9.
    EXPECT_EQ(shown.cells[1][0].attribute, 0x09);
    EXPECT_EQ(shown.cursor_row, 2);
    // Column 0 although the child's last line feed had no CR: the terminal added one for the
    // screen, and the echo expected below is without it.
    EXPECT_EQ(shown.cursor_column, 0);
    // Exactly what the child wrote: no CR added before its line feeds.
    EXPECT_EQ(echoed, "\x1b[31mred\x1b[0m plain\r\n\x1b[1;34mbold blue\x1b[0m\n");
}

TEST_F(HostTerminalRun, ExitStatusPassesThrough) {
    EXPECT_EQ(run(script("seven.sh", "exit 7\n")), 7);
    // The shell signals itself. Death by a signal is reported as 128 plus its number, here 143, as
    // shells do.
    EXPECT_EQ(run(script("term.sh", "kill -TERM $$\n")), 128 + SIGTERM);
    // A program that can't be started gives -1, which no exit status from 0 to 255 can equal.
    EXPECT_EQ(run((folder / "missing").string()), -1);
}

TEST_F(HostTerminalRun, TheChildFindsAnEightyByTwentyFiveTerminal) {
    // stty works on its standard input, which is /dev/null here, so the script points it at
    // /dev/tty, the child's controlling terminal.
    std::string path = script("terminal.sh", "stty size </dev/tty\n"
                                             "echo \"TERM=$TERM\"\n"
                                             "echo \"in=$(readlink /proc/$$/fd/0)\"\n"
                                             "echo \"cwd=$(pwd -P)\"\n"
                                             "stty -a </dev/tty\n");
    EXPECT_EQ(run(path), 0);
    EXPECT_NE(echoed.find("25 80\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("TERM=xterm\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("in=/dev/null\n"), std::string::npos) << echoed; // no keys: headless
    EXPECT_NE(echoed.find("cwd=" + folder.string() + "\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("intr = ^C;"), std::string::npos) << echoed;
    // With no suspend character, Ctrl+Z reaches the child as a plain byte and doesn't stop it.
    EXPECT_NE(echoed.find("susp = <undef>;"), std::string::npos) << echoed;
    // stty prints a setting that is off with a minus before it, so the line feed directly before
    // isig makes sure that it is on.
    EXPECT_NE(echoed.find("\nisig "), std::string::npos) << echoed;
}

TEST_F(HostTerminalRun, KeysReachAChildThatReadsALine) {
    // Enter sends a CR, which the terminal's input settings turn into the line feed that ends the
    // child's read.
    give_keys({pair(35, 'h'), pair(23, 'i'), pair(28, 13)});
    EXPECT_EQ(run(script("read.sh", "read line\nprintf 'got[%s]\\n' \"$line\"\n")), 0);
    // The terminal echoes what was typed, then the child answers.
    EXPECT_EQ(row_text(shown, 0, 0, 2), "hi");
    EXPECT_EQ(row_text(shown, 1, 0, 7), "got[hi]");
}

TEST_F(HostTerminalRun, CtrlCInterruptsTheChildWhileTheParentIgnoresIt) {
    struct sigaction ignore = {}, old;
    // An ignored signal stays ignored across exec, so the child can only die of Ctrl+C if it gets
    // the default action back before the program starts.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &old);
    give_keys({pair(46, 3)});
    // exec puts sleep in the shell's place, so the status is that of the interrupted program
    // itself. If the key had no effect, the run would end after 30 seconds with status 0.
    int status = run(script("sleep.sh", "exec sleep 30\n"));
    ::sigaction(SIGINT, &old, nullptr);
    EXPECT_EQ(status, 128 + SIGINT);
}

TEST_F(HostTerminalRun, TheChildAsksWhereTheCursorIs) {
    // Raw mode lets head read the reply without waiting for a line end, and -echo keeps it off the
    // screen. The reply is 6 bytes: escape, [, 3, ;, 5 and R. tr drops the escape before the rest
    // is printed.
    std::string path = script("ask.sh", "stty raw -echo </dev/tty\n"
                                        "printf '\\033[3;5H\\033[6n'\n"
                                        "reply=$(head -c 6 </dev/tty)\n"
                                        "stty sane </dev/tty\n"
                                        "printf '%s\\n' \"$reply\" | tr -d '\\033'\n");
    give_keys({});
    EXPECT_EQ(run(path), 0);
    EXPECT_NE(echoed.find("[3;5R\n"), std::string::npos) << echoed;
}

TEST_F(HostTerminalRun, RedirectedInputAndOutputLeaveErrorsOnTheScreen) {
    std::ofstream(folder / "in.txt") << "from file\n";
    int input = ::open((folder / "in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    int output = ::open((folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The first echo goes to the redirected output, the second to standard error, which stays on
    // the terminal and so must be the first text on the screen.
    std::string path = script("copy.sh", "read line\necho \"[$line]\"\necho to-screen >&2\n");
    EXPECT_EQ(run(path, input, output), 0);
    ::close(input);
    ::close(output);
    EXPECT_EQ(read(folder / "out.txt"), "[from file]\n");
    EXPECT_EQ(row_text(shown, 0, 0, 9), "to-screen");
}

TEST_F(HostTerminalRun, ClosingTheWindowHangsUp) {
    give_keys({});
    // True from the first time it is asked, so the child is hung up long before its sleep ends:
    // 128 + 1 = 129.
    hooks.window_closed = [] { return true; };
    EXPECT_EQ(run(script("sleep.sh", "exec sleep 30\n")), 128 + SIGHUP);
}

TEST_F(HostTerminalRun, TheScreenGoneHangsUp) {
    give_keys({});
    ::close(wake[1]); // drain() then reads the end of the pipe
    // Marked as closed, so that TearDown does not close the number again. The byte from give_keys
    // is still in the pipe, so drain() succeeds once before it meets the end.
    wake[1] = -1;
    EXPECT_EQ(run(script("sleep.sh", "exec sleep 30\n")), 128 + SIGHUP);
}

TEST_F(HostTerminalRun, AChildThatIgnoresTheHangUpIsKilledWhenOverdue) {
    // The window closes once the child has shown that it ignores SIGHUP.
    give_keys({});
    // Both hooks read the screen last shown. Closing any earlier could reach the shell before its
    // trap is set, and it would then die of SIGHUP with 129 and not of SIGKILL with 137.
    hooks.window_closed = [this] { return row_text(shown, 0, 0, 5) == "ready"; };
    // Overdue as soon as the window counts as closed, so the test does not wait out a real grace
    // period.
    hooks.overdue = [this] { return row_text(shown, 0, 0, 5) == "ready"; };
    // A signal ignored by trap stays ignored across exec, so sleep is as deaf to SIGHUP as the
    // shell was.
    EXPECT_EQ(run(script("stubborn.sh", "trap '' HUP\necho ready\nexec sleep 30\n")),
              128 + SIGKILL);
}

} // namespace

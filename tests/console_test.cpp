// The text console: code page 437 as UTF-8, attributes as SGR sequences,
// and what reaches a file or a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/base/cp437.h"
#include "platform/console/console.h"
#include "platform/dos_calls.h"
#include "platform/session/machine.h"

namespace {

// Codes below 32 are pictures here, and so is 0x7F, which ASCII treats as a control. Only the five
// rows at the end of the table pass through as themselves.
TEST(Cp437, BytesAsTheCharactersTheyShow) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {0x01, "☺"},
        {0x03, "♥"},
        {0x0C, "♀"},
        {0x10, "►"},
        {0x1A, "→"},
        {0x1B, "←"},
        {0x1F, "▼"},
        {0x7F, "⌂"},
        {0x20, " "},
        {'A', "A"},
        {'~', "~"},
        {0x80, "Ç"},
        {0x82, "é"},
        {0xB0, "░"},
        {0xC9, "╔"},
        {0xDB, "█"},
        {0xE1, "ß"},
        {0xE3, "π"},
        {0xFE, "■"},
        {0xFF, "\u00A0"},
        // The five that keep their control meaning.
        {7, "\a"},
        {8, "\b"},
        {9, "\t"},
        {10, "\n"},
        {13, "\r"},
    };
    // The cast prints a failing byte as a number; streamed as a character, 0x07 would be
    // unreadable.
    for (const Case& one : cases)
        EXPECT_EQ(cp437::utf8_of(one.byte), one.utf8) << static_cast<int>(one.byte);
}

TEST(Cp437, NoByteButTheFiveReachesTheTerminalAsAControl) {
    // The counter is an int because an unsigned char wraps from 255 to 0 and would never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) {
        auto b = static_cast<unsigned char>(byte);
        std::string_view shown = cp437::utf8_of(b);
        // An empty result would pass the checks below without any byte being looked at, so it
        // stops the test here.
        ASSERT_FALSE(shown.empty()) << byte;
        if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) continue;
        // Read as unsigned: where char is signed, the UTF-8 bytes from 0x80 up would be negative
        // and count as less than 32.
        for (unsigned char c : shown) {
            EXPECT_FALSE(c < 32 || c == 127) << "byte " << byte;
            // Nor as a C1 control (U+0080..U+009F, "\xC2\x80".."\xC2\x9F").
        }
        // The bound 0xA0 is exclusive because byte 0xFF shows as U+00A0, which is "\xC2\xA0" and
        // must pass.
        EXPECT_FALSE(shown.size() == 2 && static_cast<unsigned char>(shown[0]) == 0xC2 &&
                     static_cast<unsigned char>(shown[1]) < 0xA0)
            << byte;
    }
    // The literal is split after \x9b because a hex escape takes every hex digit that follows;
    // unsplit, the "1" would join the escape. Both lead-ins of a control sequence, ESC and the
    // single byte 0x9B, must come out as pictures.
    EXPECT_EQ(cp437::to_utf8("\x1b[2J\x9b"
                             "1m"),
              "←[2J¢1m");
}

TEST(Cp437, TypedCharactersMapBack) {
    EXPECT_EQ(cp437::byte_of(U'é'), 0x82);
    EXPECT_EQ(cp437::byte_of(U'░'), 0xB0);
    EXPECT_EQ(cp437::byte_of(U'☺'), 0x01);
    EXPECT_EQ(cp437::byte_of(U'A'), 'A');
    // The euro sign is not in code page 437. The answer -1 lies outside 0 to 255, so it cannot be
    // mistaken for a byte.
    EXPECT_EQ(cp437::byte_of(U'€'), -1);
}

// The low four bits are the foreground, bits 4 to 6 the background and bit 7 blinking. 0x36 has
// foreground 6, red + green, so 33, and background 3, blue + green, which ANSI counts as 6, so 46.
// 0x87 gets its final 5 from the blink bit. 0x07 is written as a plain reset, not as 37;40.
TEST(Console, AttributesAsSgr) {
    // DOS colour bits are blue 1, green 2, red 4; ANSI counts red 1, green 2,
    // blue 4. Yellow 14 = 8 + red + green: bright ANSI 3 = 93. Blue 1 = ANSI 4.
    struct Case {
        int attribute;
        const char* sgr;
    } cases[] = {
        {0x07, "\x1b[0m"},         {0x1E, "\x1b[0;93;44m"}, {0x0A, "\x1b[0;92;40m"},
        {0x4F, "\x1b[0;97;41m"},   {0x70, "\x1b[0;30;47m"}, {0x08, "\x1b[0;90;40m"},
        {0x87, "\x1b[0;37;40;5m"}, {0x36, "\x1b[0;33;46m"}, {0x59, "\x1b[0;94;45m"},
    };
    for (const Case& one : cases)
        EXPECT_EQ(console::sgr_of(one.attribute), one.sgr) << one.attribute;
}

// Standard output sent to a file, or to a pseudo-terminal, for one test.
class ConsoleOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_state = machine::state;
        // Text already buffered belongs to the original output, so it is flushed before a test
        // redirects descriptor 1.
        std::fflush(stdout);
        saved_out = dup(1);
        saved_in = dup(0);
    }
    void TearDown() override {
        // The colours are reset and the buffer flushed while descriptor 1 still leads to the
        // test's own file or terminal; after the dup2 calls, leftovers would land in the real
        // output.
        dos::textattr(0x07);
        console::reset_colours();
        std::fflush(stdout);
        dup2(saved_out, 1);
        dup2(saved_in, 0);
        ::close(saved_out);
        ::close(saved_in);
        if (master >= 0) ::close(master);
        machine::state = saved_state;
    }
    void to_file() {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // Descriptor 1 and the FILE now share one open file and one position, so what stdout
        // writes can be read back through out_file.
        dup2(fileno(file), 1);
        out_file = file;
    }
    std::string file_text() {
        std::fflush(stdout);
        std::string text;
        std::rewind(out_file);
        // c is an int so that EOF stays distinct from the byte 0xFF.
        for (int c; (c = std::fgetc(out_file)) != EOF;) text += static_cast<char>(c);
        return text;
    }
    void to_terminal() {
        int slave = -1;
        struct winsize size = {};
        size.ws_row = 30;
        size.ws_col = 100;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        // Whatever the test types stays unechoed and readable at once.
        struct termios modes;
        tcgetattr(slave, &modes);
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        tcsetattr(slave, TCSANOW, &modes);
        // Descriptors 0 and 1 keep the slave side open, so the original slave descriptor can be
        // closed. The test plays the user and the screen through master.
        dup2(slave, 1);
        dup2(slave, 0);
        ::close(slave);
    }
    std::string terminal_text() {
        std::fflush(stdout);
        std::string text;
        char buffer[256];
        struct pollfd ready = {master, POLLIN, 0};
        // There is no end of file on a live terminal, so the text counts as complete once 50 ms
        // pass with nothing to read.
        while (::poll(&ready, 1, 50) > 0) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    int saved_out = -1, saved_in = -1, master = -1;
    std::FILE* out_file = nullptr;
    machine::State saved_state;
};

TEST_F(ConsoleOutput, NotATerminalPlainTextAndCountedRows) {
    to_file();
    dos::textattr(0x1E);
    dos::clrscr();
    EXPECT_EQ(dos::wherey(), 1);
    dos::cprintf("Line %d\r\n", 1);
    dos::cputs("\x03 two\r\n");
    dos::printf("%s\n", "three");
    dos::puts("four");
    // The row is counted from the text: 1 after clrscr, then one more for each of the four line
    // ends, the last of them added by puts.
    EXPECT_EQ(dos::wherey(), 5);
    dos::gotoxy(10, 12);
    EXPECT_EQ(dos::wherey(), 12);
    EXPECT_EQ(dos::wherex(), 10);
    dos::clreol();
    for (int i = 0; i < 40; ++i) dos::printf("\n");
    EXPECT_EQ(dos::wherey(), 25); // bounded by the screen
    // No control sequence at all: only text, in UTF-8.
    EXPECT_EQ(file_text(), "Line 1\r\n♥ two\r\nthree\nfour\n" + std::string(40, '\n'));
}

TEST_F(ConsoleOutput, TheRowIsPartOfTheSessionState) {
    to_file();
    machine::state.text_row = 7; // as a child left it
    dos::printf("x\n");
    // With no terminal to ask, the answer comes from text_row: 7 plus one newline is 8.
    EXPECT_EQ(dos::wherey(), 8);
    EXPECT_EQ(machine::state.text_row, 8);
}

TEST_F(ConsoleOutput, TextInfoOfAFile) {
    to_file();
    dos::textattr(0x1E);
    dos::text_info info;
    dos::gettextinfo(&info);
    // The 0x1E set above is not reported: without a terminal the attribute stays 0x07 and the size
    // is the standard 80 by 25.
    EXPECT_EQ(info.attribute, 0x07);
    EXPECT_EQ(info.screenwidth, 80);
    EXPECT_EQ(info.screenheight, 25);
    EXPECT_EQ(info.winright, 80);
    EXPECT_EQ(info.winbottom, 25);
}

TEST_F(ConsoleOutput, TerminalGetsSequencesAndItsSize) {
    to_terminal();
    dos::textattr(0x07);
    dos::clrscr();
    dos::textcolor(14);
    dos::textbackground(1);
    dos::cputs("hi\x1b");
    // gotoxy takes the column first, the terminal sequence the row first: (3, 4) becomes "4;3H".
    dos::gotoxy(3, 4);
    dos::clreol();
    dos::printf("p");
    dos::textattr(0x07);
    dos::cputs("q");
    // The pseudo-terminal turns "\n" into "\r\n"; none is written here.
    EXPECT_EQ(terminal_text(), "\x1b[H\x1b[2J\x1b[0;93;44mhi←\x1b[4;3H\x1b[Kp\x1b[0mq");
    dos::text_info info;
    dos::gettextinfo(&info);
    EXPECT_EQ(info.screenwidth, 100);
    EXPECT_EQ(info.screenheight, 30);
    EXPECT_EQ(info.attribute, 0x07);
}

TEST_F(ConsoleOutput, WhereyAsksTheTerminal) {
    to_terminal();
    // The answer is waiting before the question is asked.
    ASSERT_EQ(::write(master, "\x1b[17;9R", 7), 7);
    // The reply has the form row;column, so 17;9 gives row 17, which is also stored in the session
    // state.
    EXPECT_EQ(dos::wherey(), 17);
    EXPECT_EQ(terminal_text(), "\x1b[6n");
    EXPECT_EQ(machine::state.text_row, 17);
}

} // namespace

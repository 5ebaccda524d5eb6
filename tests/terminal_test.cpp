// The terminal as keyboard: bytes and escape sequences as BIOS pairs, read
// from a pipe and a pseudo-terminal, and raw mode put back.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/console/terminal.h"
#include "platform/console/terminal_internal.h"
#include "platform/session/machine.h"

namespace {

// Decodes bytes as if typed all at once; every key they give.
std::vector<machine::BiosKey> keys_of(const std::string& bytes, bool caps_lock = false) {
    std::size_t at = 0;
    terminal::Input input(
        [&](int) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
    std::vector<machine::BiosKey> keys;
    for (int first; (first = input.next(0)) >= 0;)
        if (auto key = terminal::decode_key(first, input, caps_lock)) keys.push_back(*key);
    return keys;
}

// A BIOS pair: scan code high, ascii low.
constexpr machine::BiosKey pair(int scan, int ascii) {
    return static_cast<machine::BiosKey>(scan << 8 | ascii);
}

TEST(TerminalKeys, SequencesAreOneBiosPairEach) {
    struct Case {
        const char* bytes;
        machine::BiosKey key;
    } cases[] = {
        {"\x1b[A", pair(72, 0)},
        {"\x1b[B", pair(80, 0)},
        {"\x1b[C", pair(77, 0)},
        {"\x1b[D", pair(75, 0)},
        {"\x1bOA", pair(72, 0)},
        {"\x1b[H", pair(71, 0)},
        {"\x1b[F", pair(79, 0)},
        {"\x1b[1~", pair(71, 0)},
        {"\x1b[4~", pair(79, 0)},
        {"\x1b[2~", pair(82, 0)},
        {"\x1b[3~", pair(83, 0)},
        {"\x1b[5~", pair(73, 0)},
        {"\x1b[6~", pair(81, 0)},
        {"\x1bOP", pair(59, 0)},
        {"\x1bOS", pair(62, 0)},
        {"\x1b[15~", pair(63, 0)},
        {"\x1b[21~", pair(68, 0)},
        {"\x1b[23~", pair(133, 0)},
        {"\x1b[24~", pair(134, 0)},
        {"\x1b[[A", pair(59, 0)},
        {"\x1b[[E", pair(63, 0)},
        // xterm modifiers: 2 Shift, 3 Alt, 5 Ctrl.
        {"\x1b[1;5C", pair(116, 0)},
        {"\x1b[1;5D", pair(115, 0)},
        {"\x1b[1;5H", pair(119, 0)},
        {"\x1b[1;5F", pair(117, 0)},
        {"\x1b[5;5~", pair(132, 0)},
        {"\x1b[6;5~", pair(118, 0)},
        {"\x1b[1;2P", pair(84, 0)},
        {"\x1b[15;2~", pair(88, 0)},
        {"\x1b[21;5~", pair(103, 0)},
        {"\x1b[17;3~", pair(109, 0)},
        {"\x1b[Z", pair(15, 0)},
        // Alt+letter: ESC and the letter.
        {"\x1bx", pair(45, 0)},
        {"\x1bQ", pair(16, 0)},
        // Plain bytes.
        {"\r", pair(28, 13)},
        {"\n", pair(28, 13)},
        {"\x7f", pair(14, 8)},
        {"\b", pair(14, 8)},
        {"\t", pair(15, 9)},
        {"\x03", pair(46, 3)},
        {"a", pair(30, 'a')},
        {"A", pair(30, 'A')},
        {";", pair(39, ';')},
        {" ", pair(57, ' ')},
        // A UTF-8 character is its code page 437 byte, with no scan code.
        {"\xc3\xa9", pair(0, 0x82)},
        {"\xe2\x96\x91", pair(0, 0xB0)},
    };
    for (const Case& one : cases) {
        auto keys = keys_of(one.bytes);
        ASSERT_EQ(keys.size(), 1u) << one.bytes + 1;
        EXPECT_EQ(keys[0], one.key) << one.bytes + 1;
    }
}

TEST(TerminalKeys, LoneEscapeAndUnknownSequences) {
    using Keys = std::vector<machine::BiosKey>;
    EXPECT_EQ(keys_of("\x1b"), Keys{pair(1, 27)});
    EXPECT_EQ(keys_of("\x1b\x1b[A"), (Keys{pair(1, 27), pair(72, 0)}));
    // Shift with a key the BIOS table lacks is the key without Shift; the
    // whole sequence is one key and the next key stays.
    EXPECT_EQ(keys_of("\x1b[1;6Cq"), (Keys{pair(116, 0), pair(16, 'q')})); // Ctrl+Right
    EXPECT_EQ(keys_of("\x1b[1;2A"), Keys{pair(72, 0)});                    // Up
    EXPECT_EQ(keys_of("\x1b[3;2~"), Keys{pair(83, 0)});                    // Del
    // Alt+Up has no BIOS key in the table: nothing, and the next key stays.
    EXPECT_EQ(keys_of("\x1b[1;3Az"), Keys{pair(44, 'z')});
    EXPECT_EQ(keys_of("\x1b[99~z"), Keys{pair(44, 'z')});
    EXPECT_EQ(keys_of("\xe2\x82\xac!"), Keys{pair(2, '!')}); // the euro sign has no byte
}

TEST(TerminalKeys, CapsLockSwapsTheCaseOfLettersOnly) {
    using Keys = std::vector<machine::BiosKey>;
    EXPECT_EQ(keys_of("aA1", true), (Keys{pair(30, 'A'), pair(30, 'a'), pair(2, '1')}));
}

// Standard input from a pipe or a pseudo-terminal for one test.
class TerminalInput : public ::testing::Test {
  protected:
    void SetUp() override { saved_in = dup(0); }
    void TearDown() override {
        terminal::restore();
        dup2(saved_in, 0);
        ::close(saved_in);
        if (other_end >= 0) ::close(other_end);
    }
    int saved_in = -1, other_end = -1;
};

TEST_F(TerminalInput, KeysFromAPipeThenEndOfInput) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    dup2(ends[0], 0);
    ::close(ends[0]);
    other_end = ends[1];
    EXPECT_FALSE(terminal::read_key(false)); // nothing typed yet: no wait
    ASSERT_EQ(::write(other_end, "\x1b[Bq", 4), 4);
    EXPECT_EQ(terminal::read_key(true), pair(80, 0));
    EXPECT_EQ(terminal::read_key(true), pair(16, 'q'));
    ::close(other_end);
    other_end = -1;
    EXPECT_FALSE(terminal::read_key(true)); // end of input
}

TEST_F(TerminalInput, RawWhileReadingAndPutBack) {
    int slave = -1;
    ASSERT_EQ(openpty(&other_end, &slave, nullptr, nullptr, nullptr), 0);
    dup2(slave, 0);
    ::close(slave);
    struct termios before;
    ASSERT_EQ(tcgetattr(0, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    ASSERT_EQ(::write(other_end, "\x1b[3~", 4), 4);
    EXPECT_EQ(terminal::read_key(true), pair(83, 0)); // no line end needed: raw
    EXPECT_TRUE(terminal::is_raw());
    struct termios during;
    tcgetattr(0, &during);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
    terminal::restore();
    EXPECT_FALSE(terminal::is_raw());
    struct termios after;
    tcgetattr(0, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

} // namespace

// The type-ahead buffer and the keyboard calls over it. Every test puts its
// keys in the buffer first, so no key source is ever asked.
#include <gtest/gtest.h>

#include "platform/display/screen_shared.h"
#include "platform/dos_calls.h"
#include "platform/link/keyboard.h"
#include "platform/session/machine.h"

namespace {

constexpr machine::BiosKey f1 = 59 << 8; // extended: ascii 0
constexpr machine::BiosKey letter_x = 'x' | 45 << 8;
constexpr machine::BiosKey letter_a = 'a' | 30 << 8;

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_state = machine::state;
        saved_headless = machine::config.headless;
        machine::state = machine::State{};
        screen::initialise(screen::shared()); // an empty type-ahead buffer
        machine::config.headless = false;
    }
    void TearDown() override {
        machine::state = saved_state;
        machine::config.headless = saved_headless;
        screen::initialise(screen::shared()); // no key or Caps Lock left for later tests
    }
    machine::State saved_state;
    bool saved_headless = false;
};

TEST_F(KeyboardTest, BufferKeepsFifteenKeysInOrderAndDropsTheRest) {
    for (int i = 0; i < 20; ++i) keyboard::push(static_cast<machine::BiosKey>('a' + i));
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(dos::kbhit());
        EXPECT_EQ(dos::getch(), 'a' + i);
    }
    EXPECT_TRUE(keyboard::buffer_empty());
}

TEST_F(KeyboardTest, ExtendedKeyGivesZeroThenItsScanCode) {
    keyboard::push(f1);
    keyboard::push(letter_x);
    EXPECT_EQ(dos::getch(), 0);
    // The scan byte still waits: kbhit sees it without a source.
    EXPECT_FALSE(keyboard::buffer_empty());
    EXPECT_EQ(dos::kbhit(), 1);
    EXPECT_EQ(dos::getch(), 59); // F1's scan code in the BIOS table, 0x3B
    EXPECT_EQ(dos::getch(), 'x');
    EXPECT_TRUE(keyboard::buffer_empty());
}

TEST_F(KeyboardTest, KbhitConsumesNothing) {
    keyboard::push(letter_a);
    EXPECT_EQ(dos::kbhit(), 1);
    EXPECT_EQ(dos::kbhit(), 1);
    EXPECT_EQ(dos::getch(), 'a');
}

TEST_F(KeyboardTest, FlushDropsTheBufferAndThePendingScanByte) {
    keyboard::push(f1);
    keyboard::push(letter_x);
    ASSERT_EQ(dos::getch(), 0);
    EXPECT_EQ(dos::bdos(0x0C, 0, 0), 0);
    EXPECT_TRUE(keyboard::buffer_empty());
    // The next key read is the next one typed, not the dropped scan byte 59.
    keyboard::push(letter_a);
    EXPECT_EQ(dos::getch(), 'a');
}

TEST_F(KeyboardTest, OtherBdosFunctionsLeaveTheBuffer) {
    keyboard::push(letter_a);
    EXPECT_EQ(dos::bdos(0x01, 0, 0), 0);
    EXPECT_EQ(dos::bdos(0x0B, 0, 0), 0);
    EXPECT_EQ(dos::getch(), 'a');
}

TEST_F(KeyboardTest, WritingTheFlagWordSetsCapsLock) {
    keyboard::set_caps_lock(true);
    dos::poke(0x40, 0x17, 0x0080); // Insert bit only: every lock off
    EXPECT_FALSE(keyboard::caps_lock());
    dos::poke(0x40, 0x17, 0x0040); // bit 6 is Caps Lock
    EXPECT_TRUE(keyboard::caps_lock());
    // Any other address is not served.
    dos::poke(0x40, 0x18, 0x0080);
    dos::poke(0x41, 0x17, 0x0080);
    dos::poke(0x00, 0x417, 0x0080);
    EXPECT_TRUE(keyboard::caps_lock());
}

} // namespace

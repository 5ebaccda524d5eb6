// The keys that the window's presses sent to a DOS program would have
// given our type-ahead buffer, each kept with the press that made it: the
// press's text where it typed one, its key from the table where not, none
// for a repeat (not sent) and none twice.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <memory>

#include "platform/display/guest_ring.h"
#include "platform/screen_process/guest_typing.h"

namespace {

using screen_process::GuestQueue;
using screen_process::GuestTyping;
using screen_process::Input;
using screen_process::InputType;

Input press(std::int32_t keycode, std::uint16_t modifiers = 0, bool repeat = false) {
    return {InputType::key_down, keycode, modifiers, repeat, ""};
}

Input text(const char* utf8, std::uint16_t modifiers = 0) {
    return {InputType::text, 0, modifiers, false, utf8};
}

// ascii low, scan high: US scan codes e 18, x 45, Enter 28.
constexpr std::uint16_t e = 18 << 8 | 'e', big_e = 18 << 8 | 'E', alt_x = 45 << 8,
                        enter = 28 << 8 | 13;

class GuestTypingTest : public ::testing::Test {
  protected:
    // A press sent into the ring, and its input to the typing.
    void sent(const Input& input) {
        guest_event event = guest_key_event(GUEST_KEY_DOWN, 1, 0);
        std::uint32_t number = screen_process::queue_guest_press(*picture, queue, event);
        typing.press(queue, input, number, caps);
    }
    std::vector<std::uint16_t> keys() {
        typing.settle(queue, caps);
        return screen_process::untaken_keys(*picture, queue);
    }
    std::unique_ptr<guest_picture> picture = std::make_unique<guest_picture>();
    GuestQueue queue;
    GuestTyping typing;
    bool caps = false;
};

// Shift gives no key of its own; its E is the e press's. Enter types no
// text: its key is known at the next input. Alt+x's text is dropped.
TEST_F(GuestTypingTest, EachPressKeepsTheKeyItGives) {
    sent(press(SDLK_LSHIFT, KMOD_LSHIFT));
    sent(press('e', KMOD_LSHIFT));
    typing.text(queue, text("E", KMOD_LSHIFT), caps);
    sent(press(SDLK_RETURN));
    sent(press('x', KMOD_LALT));
    typing.text(queue, text("x", KMOD_LALT), caps);
    sent(press('e'));
    EXPECT_EQ(keys(), (std::vector<std::uint16_t>{big_e, enter, alt_x, e}))
        << "the last press held is settled at the end";
}

// A repeat goes to DOSBox as nothing (it repeats itself) and keeps no key;
// a press settled (at its release) keeps its key from the table, and text
// after it adds none.
TEST_F(GuestTypingTest, RepeatsKeepNothingAndTextCountsOnce) {
    sent(press('e'));
    typing.settle(queue, caps);
    typing.text(queue, text("e"), caps);
    typing.text(queue, text("e"), caps);
    typing.press(queue, press('e', 0, true), 0, caps);
    typing.text(queue, text("e"), caps);
    caps = true;
    sent(press('e'));
    typing.text(queue, text("e"), caps);
    EXPECT_EQ(keys(), (std::vector<std::uint16_t>{e, big_e}))
        << "the machine's Caps Lock flips the letter";
}

// A press the library took keeps no key, even one settled after it.
TEST_F(GuestTypingTest, APressTakenGivesNothingBack) {
    sent(press('e'));
    ASSERT_NE(guest_ring_next(picture.get()), nullptr);
    guest_ring_drop(picture.get());
    typing.text(queue, text("e"), caps);
    sent(press(SDLK_RETURN));
    EXPECT_EQ(keys(), (std::vector<std::uint16_t>{enter}));
}

} // namespace

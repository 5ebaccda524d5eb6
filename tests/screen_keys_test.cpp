// The window's key presses and typed text as the machine's keys: text wins
// where it was typed, the BIOS table gives the rest, and nothing arrives
// twice.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "platform/screen_process/key_translation.h"

namespace {

using screen_process::Effect;
using screen_process::Input;
using screen_process::InputType;
using screen_process::Outcome;

// The text stays empty and the repeat flag false; a test of a held key sets the flag on the result
// itself.
Input press(std::int32_t keycode, std::uint16_t modifiers = 0) {
    return {InputType::key_down, keycode, modifiers, false, ""};
}

// Keycode 0 marks that the text names no key, so a scan code can only come from a press fed before
// it.
Input text(const char* utf8, std::uint16_t modifiers = 0) {
    return {InputType::text, 0, modifiers, false, utf8};
}

// Packs a key as the BIOS does, scan code in the high byte and character in the low one: key('a',
// 30) is 30 * 256 + 97 = 7777. The character must be 0 to 255, since a negative one would set the
// scan code's bits as well.
Outcome key(int ascii, int scan) {
    return {Effect::key, static_cast<std::uint16_t>(scan << 8 | ascii)};
}

struct Case {
    const char* what;
    std::vector<Input> inputs;
    // The machine's own flag as the inputs begin; the host's arrives as KMOD_CAPS in the
    // modifiers. The rows expect a letter to change case when just one of the two is on: "a"
    // becomes A with only the machine's on, "A" becomes a with only the host's on, and with both
    // on "A" stays.
    bool machine_caps;
    // Compared in order and in number, so a key given twice fails as surely as a missing one.
    std::vector<Outcome> expected;
};

// Scan codes are the US keys': a 30, b 48, c 46, x 45, '\' 43; F1 59;
// Enter 28. Code page 437 has ä at 0x84 and é at 0x82, no euro sign.
const Case cases[] = {
    {"AltGr+ß on a German layout types a backslash",
     {press(0xDF, KMOD_RALT), text("\\")},
     false,
     {key('\\', 43)}},
    {"Right Alt where it types the key itself is Alt",
     {press('x', KMOD_RALT), text("x")},
     false,
     {key(0, 45)}},
    {"Left Alt+x drops its text", {press('x', KMOD_LALT), text("x")}, false, {key(0, 45)}},
    {"Ctrl+c is the control character", {press('c', KMOD_LCTRL)}, false, {key(3, 46)}},
    {"Ctrl with text still gives the key alone (none for Ctrl+1)",
     {press('1', KMOD_LCTRL), text("1")},
     false,
     {}},
    {"a with the machine's Caps Lock on is A", {press('a'), text("a")}, true, {key('A', 30)}},
    {"A typed with the host's Caps Lock on is a on the machine",
     {press('a', KMOD_CAPS), text("A", KMOD_CAPS)},
     false,
     {key('a', 30)}},
    {"both Caps Locks on leave the text alone",
     {press('a', KMOD_CAPS), text("A", KMOD_CAPS)},
     true,
     {key('A', 30)}},
    {"Shift+b is B", {press('b', KMOD_LSHIFT), text("B", KMOD_LSHIFT)}, false, {key('B', 48)}},
    {"Enter", {press(SDLK_RETURN)}, false, {key(13, 28)}},
    {"F1", {press(SDLK_F1)}, false, {key(0, 59)}},
    {"a character code page 437 lacks gives no key",
     {press('e', KMOD_RALT), text("\xE2\x82\xAC")},
     false,
     {}},
    {"a character outside ASCII has no scan code",
     {press(0xE4), text("\xC3\xA4")},
     false,
     {key(0x84, 0)}},
    {"text with no press before it (a composed character)",
     {text("\xC3\xA9")},
     false,
     {key(0x82, 0)}},
    {"Alt+Enter toggles full screen and is no key",
     {press(SDLK_RETURN, KMOD_LALT)},
     false,
     {{Effect::toggle_fullscreen, 0}}},
    {"Caps Lock toggles the machine's flag for the keys after it",
     {press(SDLK_CAPSLOCK), press('a'), text("a")},
     false,
     {{Effect::toggle_caps_lock, 0}, key('A', 30)}},
    {"presses without text between give a key each",
     {press(SDLK_F1), press(SDLK_RETURN)},
     false,
     {key(0, 59), key(13, 28)}},
    {"a modifier alone gives nothing", {press(SDLK_LSHIFT, KMOD_LSHIFT)}, false, {}},
};

// Some rows end on a press with no text behind it, such as Enter and F1, and still expect its key.
// So translate must also give out a press that is being held when the inputs run out.
TEST(ScreenKeys, TranslateTheTable) {
    for (const Case& c : cases)
        EXPECT_EQ(screen_process::translate(c.inputs, c.machine_caps), c.expected) << c.what;
}

// Feeds the translator step by step to show what translate hides: the press alone yields nothing,
// then its text releases a single key with the character from the text and the scan code from the
// press. Settling afterwards must find nothing left, or the h would come twice.
TEST(ScreenKeys, APressWaitsForItsTextSoNothingArrivesTwice) {
    screen_process::KeyTranslator translator;
    EXPECT_TRUE(translator.feed(press('h'), false).empty());
    EXPECT_TRUE(translator.holding());
    EXPECT_EQ(translator.feed(text("h"), false),
              std::vector<Outcome>{key('h', 35)}); // H's key, 0x23
    EXPECT_FALSE(translator.holding());
    EXPECT_TRUE(translator.settle(false).empty());
}

// Two things release a press without text: the next input, here an empty one, and a call to
// settle. Both give the scan code with character 0.
TEST(ScreenKeys, AHeldPressIsItsKeyWhenNoTextFollows) {
    screen_process::KeyTranslator translator;
    EXPECT_TRUE(translator.feed(press(SDLK_LEFT), false).empty());
    // The BIOS scan codes of extended keys: Left 0x4B, F2 0x3C.
    EXPECT_EQ(translator.feed(Input{}, false), std::vector<Outcome>{key(0, 75)});
    EXPECT_TRUE(translator.feed(press(SDLK_F2), false).empty());
    EXPECT_EQ(translator.settle(false), std::vector<Outcome>{key(0, 60)});
}

TEST(ScreenKeys, RepeatedTogglesDoNothing) {
    Input held = press(SDLK_RETURN, KMOD_LALT);
    // Without this flag the same press gives toggle_fullscreen in the table above, so holding
    // Alt+Enter down would keep switching the mode back and forth.
    held.repeat = true;
    EXPECT_TRUE(screen_process::translate({held}, false).empty());
}

} // namespace

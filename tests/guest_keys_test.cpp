// A key of the script as the presses on a US keyboard that give it, in SDL
// 1.2's numbers (checked against SDL 1.2's own header); and the desktop's
// layouts as DOSBox's.
#include "platform/keys/guest_keys.h"

#include <gtest/gtest.h>

#include <SDL/SDL_keysym.h>

#include "platform/keys/dos_layouts.h"
#include "platform/keys/keymap.h"

namespace {

// Each name goes through two steps, key_from_name to a keymap::Key and then press_for to a Press,
// so a failure in either shows up here. "Ctrl+PgUp", for example, has to come out as the pair
// SDLK_LCTRL and SDLK_PAGEUP.
TEST(GuestKeys, EachScriptKeyIsItsUsKeyWithItsModifier) {
    struct Case {
        const char* name;
        // A key number such as SDLK_LSHIFT, not a KMOD_ bit; 0 when the key is pressed alone. The
        // left-hand key stands for each modifier.
        int modifier;
        // The key as it is without Shift: "!" expects SDLK_1 with Shift and not SDLK_EXCLAIM,
        // which SDL 1.2 also defines.
        int key;
    };
    const Case cases[] = {
        {"h", 0, SDLK_h},
        {"H", SDLK_LSHIFT, SDLK_h},
        {"!", SDLK_LSHIFT, SDLK_1},
        {";", 0, SDLK_SEMICOLON},
        {"Quote", SDLK_LSHIFT, SDLK_QUOTE},
        {"Space", 0, SDLK_SPACE},
        {"Enter", 0, SDLK_RETURN},
        {"Esc", 0, SDLK_ESCAPE},
        {"Backspace", 0, SDLK_BACKSPACE},
        {"Tab", 0, SDLK_TAB},
        {"Shift+Tab", SDLK_LSHIFT, SDLK_TAB},
        {"F1", 0, SDLK_F1},
        {"F10", 0, SDLK_F10},
        {"F12", 0, SDLK_F12},
        {"Shift+F3", SDLK_LSHIFT, SDLK_F3},
        {"Ctrl+F10", SDLK_LCTRL, SDLK_F10},
        {"Alt+F1", SDLK_LALT, SDLK_F1},
        {"Up", 0, SDLK_UP},
        {"Down", 0, SDLK_DOWN},
        {"Left", 0, SDLK_LEFT},
        {"Right", 0, SDLK_RIGHT},
        {"Ctrl+Left", SDLK_LCTRL, SDLK_LEFT},
        {"Ctrl+PgUp", SDLK_LCTRL, SDLK_PAGEUP},
        {"Ctrl+Home", SDLK_LCTRL, SDLK_HOME},
        {"PgDn", 0, SDLK_PAGEDOWN},
        {"Ins", 0, SDLK_INSERT},
        {"Del", 0, SDLK_DELETE},
        {"Ctrl+c", SDLK_LCTRL, SDLK_c},
        {"Alt+x", SDLK_LALT, SDLK_x},
        {"Alt+m", SDLK_LALT, SDLK_m},
    };
    for (const Case& c : cases) {
        std::optional<keymap::Key> key = keymap::key_from_name(c.name);
        // ASSERT and not EXPECT, since the optional is dereferenced on the next line. A failure
        // ends the whole test, so the cases after it are not run.
        ASSERT_TRUE(key) << c.name;
        std::optional<guest_keys::Press> press = guest_keys::press_for(*key);
        ASSERT_TRUE(press) << c.name;
        EXPECT_EQ(press->modifier, c.modifier) << c.name;
        EXPECT_EQ(press->key, c.key) << c.name;
    }
}

// A modifier has two numberings: a key number for its own press and a bit for the state that goes
// with other keys. modifier_bit leads from the first to the second, and 0, no modifier, becomes 0,
// no bits.
TEST(GuestKeys, ModifierNumbersAreSdlOnes) {
    EXPECT_EQ(guest_keys::left_shift, SDLK_LSHIFT);
    EXPECT_EQ(guest_keys::left_ctrl, SDLK_LCTRL);
    EXPECT_EQ(guest_keys::left_alt, SDLK_LALT);
    EXPECT_EQ(guest_keys::caps_lock, SDLK_CAPSLOCK);
    EXPECT_EQ(guest_keys::modifier_bit(guest_keys::left_shift), KMOD_LSHIFT);
    EXPECT_EQ(guest_keys::modifier_bit(guest_keys::left_ctrl), KMOD_LCTRL);
    EXPECT_EQ(guest_keys::modifier_bit(guest_keys::left_alt), KMOD_LALT);
    EXPECT_EQ(guest_keys::modifier_bit(0), 0);
}

// No US key gives a pair outside the BIOS table.
TEST(GuestKeys, APairNoKeyGivesHasNoPress) {
    // The answer is an empty optional, not a Press of zeros, so a caller has to test it before
    // use.
    EXPECT_FALSE(guest_keys::press_for({0, 200, false}));
    EXPECT_FALSE(guest_keys::press_for({0xE9, 0, false}));
}

// from_desktop takes XKB's name and gives DOSBox's, with an empty string for a layout that has no
// counterpart, such as "jp", or for no name at all. find takes DOSBox's name, so "gr" below is the
// German layout.
TEST(DosLayouts, TheDesktopsLayoutBecomesDosboxs) {
    struct Case {
        const char* xkb;
        const char* dos;
    };
    // XKB's gr is Greek, DOS's gr German; XKB's de is German.
    const Case cases[] = {{"de", "gr"}, {"gb", "uk"}, {"fr", "fr"}, {"ch", "sg"}, {"it", "it"},
                          {"es", "sp"}, {"us", "us"}, {"gr", "gk"}, {"pl", "pl"}, {"se", "sv"},
                          {"jp", ""},   {"", ""},     {"lt", ""}};
    for (const Case& c : cases) EXPECT_EQ(dos_layouts::from_desktop(c.xkb), c.dos) << c.xkb;
    // Stops the test here if the layout is missing, as the next line reads through the result.
    ASSERT_TRUE(dos_layouts::find("gr"));
    EXPECT_TRUE(dos_layouts::find("gr")->keeps_437);
    EXPECT_FALSE(dos_layouts::find("pl")->keeps_437);
    EXPECT_FALSE(dos_layouts::find("xx"));
}

} // namespace

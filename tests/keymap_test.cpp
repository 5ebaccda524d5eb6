// The keyboard table: key names and characters as BIOS pairs, and the
// window's key presses as the same pairs.
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/keys/keymap.h"
#include "platform/keys/window_keys.h"

namespace {

// The pair as getch delivers it: ascii, then scan (when ascii is 0).
struct Pair {
    int ascii;
    int scan;
    // Compares both fields, so a wrong scan code fails a case even when ascii is not 0. It also
    // lets optional<Pair> be compared with a pair or with nullopt.
    bool operator==(const Pair&) const = default;
};

// GoogleTest finds this through Pair's namespace and prints a failing pair as (0, 59) instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Pair& pair) {
    return out << '(' << pair.ascii << ", " << pair.scan << ')';
}

// The low byte is the ascii and the high byte the scan code: 0x2E03, which is Ctrl+c, splits into
// (3, 46).
Pair split(std::uint16_t bios) {
    return {bios & 0xFF, bios >> 8};
}

// Gives nothing when the name is refused. Caps Lock plays no part in reading the name; it acts
// only when the key is turned into its pair.
std::optional<Pair> named(const char* name, bool caps_lock = false) {
    auto key = keymap::key_from_name(name);
    if (!key) return std::nullopt;
    return split(keymap::bios_pair(*key, caps_lock));
}

struct NameCase {
    const char* name;
    bool caps_lock;
    Pair expected;
};

TEST(KeyFromName, GivesTheBiosPairOfTheTable) {
    // Names and modifiers match in any case, but a lone letter keeps its own: "h" and "H" share
    // scan 35 and differ in ascii. Caps Lock inverts Shift for letters, so "Shift+h" under it is
    // 'h' again, while digits, Enter, Ctrl and Alt pairs stay as they are. Ctrl with a letter
    // gives its place in the alphabet, a = 1 to z = 26. A plus is both separator and key, so
    // "Shift++" must read as Shift with '+'.
    const NameCase cases[] = {
        {"F1", false, {0, 59}},         {"f10", false, {0, 68}},
        {"Shift+F6", false, {0, 89}},   {"Ctrl+F7", false, {0, 100}},
        {"Alt+F1", false, {0, 104}},    {"Alt+F10", false, {0, 113}},
        {"F11", false, {0, 133}},       {"F12", false, {0, 134}},
        {"Home", false, {0, 71}},       {"Up", false, {0, 72}},
        {"PgUp", false, {0, 73}},       {"Left", false, {0, 75}},
        {"Right", false, {0, 77}},      {"End", false, {0, 79}},
        {"Down", false, {0, 80}},       {"PgDn", false, {0, 81}},
        {"Ins", false, {0, 82}},        {"Del", false, {0, 83}},
        {"Ctrl+Left", false, {0, 115}}, {"Ctrl+Right", false, {0, 116}},
        {"Ctrl+End", false, {0, 117}},  {"Ctrl+PgDn", false, {0, 118}},
        {"Ctrl+Home", false, {0, 119}}, {"Ctrl+PgUp", false, {0, 132}},
        {"Enter", false, {13, 28}},     {"esc", false, {27, 1}},
        {"Backspace", false, {8, 14}},  {"Tab", false, {9, 15}},
        {"Shift+Tab", false, {0, 15}},  {"Space", false, {32, 57}},
        {"Quote", false, {'"', 40}},    {"Alt+x", false, {0, 45}},
        {"ALT+Q", false, {0, 16}},      {"Alt+p", false, {0, 25}},
        {"Alt+a", false, {0, 30}},      {"Alt+l", false, {0, 38}},
        {"Alt+z", false, {0, 44}},      {"Alt+m", false, {0, 50}},
        {"Ctrl+a", false, {1, 30}},     {"Ctrl+c", false, {3, 46}},
        {"ctrl+Z", false, {26, 44}},    {"h", false, {'h', 35}},
        {"H", false, {'H', 35}},        {"Shift+h", false, {'H', 35}},
        {"h", true, {'H', 35}},         {"Shift+h", true, {'h', 35}},
        {"Ctrl+h", true, {8, 35}},      {"Alt+h", true, {0, 35}},
        {";", false, {';', 39}},        {"Shift+;", false, {':', 39}},
        {"Shift+1", false, {'!', 2}},   {"Shift+=", false, {'+', 13}},
        {"+", false, {'+', 13}},        {"Shift++", false, {'+', 13}},
        {"1", true, {'1', 2}},          {"Enter", true, {13, 28}},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(named(c.name, c.caps_lock), c.expected)
            << c.name << (c.caps_lock ? " with Caps Lock" : "");
}

TEST(KeyFromName, CombinationsTheTableLacksAreNothing) {
    // A name is refused whole, with no fallback to a simpler key: "Shift+Ctrl+Left" gives nothing
    // although "Ctrl+Left" is in the table. Two modifiers, a repeated one, a modifier without a
    // key, trailing letters and unprintable bytes are refused too.
    const char* const cases[] = {
        "Alt+F11",    "Shift+F12",       "Ctrl+F11",  "Shift+Up",
        "Ctrl+Up",    "Alt+Left",        "Ctrl+1",    "Alt+1",
        "Ctrl+;",     "Alt+Enter",       "Ctrl+Tab",  "Shift+Space",
        "Ctrl+Alt+x", "Shift+Ctrl+Left", "Alt+Alt+x", "F13",
        "F0",         "Shift+",          "Enterx",    "",
        "Alt+",       "Shift+Esc",       "\x7F",      "\x01",
    };
    for (const char* name : cases) EXPECT_EQ(named(name), std::nullopt) << '"' << name << '"';
}

TEST(KeyFromChar, TypesPrintableCharactersOnAUsKeyboard) {
    struct CharCase {
        char c;
        Pair expected;
    };
    // A shifted character carries the scan code of the key it sits on: ')' shares 11 with '0', and
    // '#' has the 4 of the '3' key.
    const CharCase cases[] = {
        {'a', {'a', 30}}, {'A', {'A', 30}},   {'z', {'z', 44}}, {'0', {'0', 11}},
        {')', {')', 11}}, {'-', {'-', 12}},   {'_', {'_', 12}}, {'[', {'[', 26}},
        {'}', {'}', 27}}, {'\'', {'\'', 40}}, {'"', {'"', 40}}, {'`', {'`', 41}},
        {'~', {'~', 41}}, {'\\', {'\\', 43}}, {'|', {'|', 43}}, {',', {',', 51}},
        {'>', {'>', 52}}, {'?', {'?', 53}},   {' ', {' ', 57}}, {'#', {'#', 4}},
    };
    for (const CharCase& c : cases) {
        auto key = keymap::key_from_char(c.c);
        // Must be ASSERT, since the next line dereferences the optional; the first character
        // without a key ends the test.
        ASSERT_TRUE(key) << c.c;
        EXPECT_EQ(split(keymap::bios_pair(*key, false)), c.expected) << c.c;
    }
    // Enter is reached by name, not through '\n'. Where char is signed, '\x80' is negative, so
    // this also tries a value below the ASCII range.
    EXPECT_FALSE(keymap::key_from_char('\n'));
    EXPECT_FALSE(keymap::key_from_char('\x80'));
}

TEST(KeyFromChar, CapsLockSwapsTheCaseOfLettersOnly) {
    auto upper = keymap::key_from_char('Q');
    auto semicolon = keymap::key_from_char(';');
    ASSERT_TRUE(upper && semicolon);
    EXPECT_TRUE(upper->caps_applies);
    EXPECT_FALSE(semicolon->caps_applies);
    // Caps Lock swaps case rather than forcing capitals: 'Q' already implies Shift, so it comes
    // out as 'q', with scan 16 unchanged.
    EXPECT_EQ(split(keymap::bios_pair(*upper, true)), (Pair{'q', 16}));
    EXPECT_EQ(split(keymap::bios_pair(*semicolon, true)), (Pair{';', 39}));
}

// ---- Key presses in the window ----

struct SdlCase {
    SDL_Keycode code;
    std::uint16_t modifiers;
    std::optional<Pair> expected; // nothing: the press gives no key
};

// The window's own actions also come back as nothing here, so a test of those must look at
// press.action itself.
std::optional<Pair> pressed(SDL_Keycode code, std::uint16_t modifiers) {
    auto press = window_keys::press_from_sdl(code, modifiers);
    if (press.action != window_keys::Action::key) return std::nullopt;
    // Caps Lock is passed as off, so the case of a letter in these tests comes from Shift alone.
    return split(keymap::bios_pair(press.key, false));
}

TEST(WindowKeys, PressesGiveTheTablesPairs) {
    // SDL reports the unshifted key code plus a modifier mask, so 'A' arrives as SDLK_a with
    // Shift, and left and right modifiers must act alike. Unlike a key name, a press may drop a
    // Shift that has no entry: Shift+Ctrl+Left becomes Ctrl+Left, 115. Ctrl and Alt are not
    // dropped, so Alt+F11 gives nothing.
    const SdlCase cases[] = {
        {SDLK_F1, KMOD_NONE, Pair{0, 59}},
        {SDLK_F6, KMOD_LSHIFT, Pair{0, 89}},
        {SDLK_F1, KMOD_RALT, Pair{0, 104}},
        {SDLK_F7, KMOD_LCTRL, Pair{0, 100}},
        {SDLK_LEFT, KMOD_RCTRL, Pair{0, 115}},
        {SDLK_x, KMOD_LALT, Pair{0, 45}},
        {SDLK_a, KMOD_NONE, Pair{'a', 30}},
        {SDLK_a, KMOD_LSHIFT, Pair{'A', 30}},
        {SDLK_c, KMOD_LCTRL, Pair{3, 46}},
        {SDLK_RETURN, KMOD_NONE, Pair{13, 28}},
        {SDLK_KP_ENTER, KMOD_NUM, Pair{13, 28}},
        {SDLK_ESCAPE, KMOD_NONE, Pair{27, 1}},
        {SDLK_TAB, KMOD_LSHIFT, Pair{0, 15}},
        {SDLK_QUOTE, KMOD_LSHIFT, Pair{'"', 40}},
        {SDLK_1, KMOD_RSHIFT, Pair{'!', 2}},
        {SDLK_SPACE, KMOD_NONE, Pair{32, 57}},
        // Shift with a key the table lacks falls back to the key alone.
        {SDLK_UP, KMOD_LSHIFT, Pair{0, 72}},
        {SDLK_F11, KMOD_LSHIFT, Pair{0, 133}},
        {SDLK_LEFT, KMOD_LSHIFT | KMOD_LCTRL, Pair{0, 115}},
        {SDLK_SPACE, KMOD_LSHIFT, Pair{32, 57}},
        // The keypad: editing keys with Num Lock off, digits with it on.
        {SDLK_KP_8, KMOD_NONE, Pair{0, 72}},
        {SDLK_KP_8, KMOD_NUM, Pair{'8', 9}},
        {SDLK_KP_PERIOD, KMOD_NONE, Pair{0, 83}},
        {SDLK_KP_MINUS, KMOD_NONE, Pair{'-', 12}},
        // Caps Lock held by the host is not the machine's flag.
        {SDLK_a, KMOD_CAPS, Pair{'a', 30}},
        // Modifiers alone and combinations the table lacks give nothing.
        {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {SDLK_RCTRL, KMOD_RCTRL, std::nullopt},
        {SDLK_LALT, KMOD_LALT, std::nullopt},
        {SDLK_F11, KMOD_LALT, std::nullopt},
        {SDLK_1, KMOD_LCTRL, std::nullopt},
        {SDLK_x, KMOD_LCTRL | KMOD_LALT, std::nullopt},
        {SDLK_KP_5, KMOD_NONE, std::nullopt},
        {SDLK_PRINTSCREEN, KMOD_NONE, std::nullopt},
    };
    for (const SdlCase& c : cases)
        EXPECT_EQ(pressed(c.code, c.modifiers), c.expected)
            << "key code " << c.code << " with modifiers 0x" << std::hex << c.modifiers;
}

TEST(WindowKeys, AltEnterAndCapsLockAreTheWindowsOwn) {
    using window_keys::Action;
    // Alt+Enter has no pair in the table, so it must be recognised as an action before the press
    // is dismissed as giving no key. Either Alt and either Enter will do.
    EXPECT_EQ(window_keys::press_from_sdl(SDLK_RETURN, KMOD_LALT).action,
              Action::toggle_fullscreen);
    EXPECT_EQ(window_keys::press_from_sdl(SDLK_KP_ENTER, KMOD_RALT).action,
              Action::toggle_fullscreen);
    // The Caps Lock press itself asks for the toggle; the host's KMOD_CAPS state is not needed for
    // it.
    EXPECT_EQ(window_keys::press_from_sdl(SDLK_CAPSLOCK, KMOD_NONE).action,
              Action::toggle_caps_lock);
}

} // namespace

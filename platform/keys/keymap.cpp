// The keyboard table of a US PC keyboard: which BIOS pair (ascii, scan)
// each key gives, alone or with one of Shift, Ctrl and Alt.
#include "platform/keys/keymap.h"
#include "platform/base/text_case.h"

#include <array>
#include <cctype>

namespace keymap {

namespace {

// The order is shared by NamedKey::with and prefixes, which are both indexed by these values;
// plain must stay first, as split_modifier starts its search at shift.
enum Modifier { plain, shift, ctrl, alt, modifier_count };

struct Pair {
    // 0 with a scan code is a key that types no character, such as Up {0, 72}; dos::getch returns
    // the 0 first and the scan code on the next call.
    std::uint8_t ascii;
    std::uint8_t scan; // 0: the key gives nothing with this modifier
};

struct NamedKey {
    std::string_view name;
    std::array<Pair, modifier_count> with; // plain, Shift, Ctrl, Alt
};

constexpr Pair none{0, 0};

// A none entry makes the combination unknown, not a plain key: "ctrl+left" gives {0, 115}, but
// "shift+left" gives no key at all.
constexpr NamedKey named_keys[] = {
    {"Enter", {{{13, 28}, none, none, none}}},
    {"Esc", {{{27, 1}, none, none, none}}},
    {"Backspace", {{{8, 14}, none, none, none}}},
    {"Tab", {{{9, 15}, {0, 15}, none, none}}},
    {"Space", {{{32, 57}, none, none, none}}},
    {"Quote", {{{'"', 40}, none, none, none}}},
    {"Up", {{{0, 72}, none, none, none}}},
    {"Down", {{{0, 80}, none, none, none}}},
    {"Left", {{{0, 75}, none, {0, 115}, none}}},
    {"Right", {{{0, 77}, none, {0, 116}, none}}},
    {"PgUp", {{{0, 73}, none, {0, 132}, none}}},
    {"PgDn", {{{0, 81}, none, {0, 118}, none}}},
    {"Home", {{{0, 71}, none, {0, 119}, none}}},
    {"End", {{{0, 79}, none, {0, 117}, none}}},
    {"Ins", {{{0, 82}, none, none, none}}},
    {"Del", {{{0, 83}, none, none, none}}},
    {"F1", {{{0, 59}, {0, 84}, {0, 94}, {0, 104}}}},
    {"F2", {{{0, 60}, {0, 85}, {0, 95}, {0, 105}}}},
    {"F3", {{{0, 61}, {0, 86}, {0, 96}, {0, 106}}}},
    {"F4", {{{0, 62}, {0, 87}, {0, 97}, {0, 107}}}},
    {"F5", {{{0, 63}, {0, 88}, {0, 98}, {0, 108}}}},
    {"F6", {{{0, 64}, {0, 89}, {0, 99}, {0, 109}}}},
    {"F7", {{{0, 65}, {0, 90}, {0, 100}, {0, 110}}}},
    {"F8", {{{0, 66}, {0, 91}, {0, 101}, {0, 111}}}},
    {"F9", {{{0, 67}, {0, 92}, {0, 102}, {0, 112}}}},
    {"F10", {{{0, 68}, {0, 93}, {0, 103}, {0, 113}}}},
    {"F11", {{{0, 133}, none, none, none}}},
    {"F12", {{{0, 134}, none, none, none}}},
};

// The keys that type a character: unshifted and shifted form, scan code.
struct CharKey {
    char plain;
    char shifted;
    std::uint8_t scan;
};

// Letters must keep their lower-case form in plain, because char_with works out the Ctrl codes
// from it. A character found in two places of a row, like the space, is harmless.
constexpr CharKey char_keys[] = {
    {'1', '!', 2},   {'2', '@', 3},  {'3', '#', 4},   {'4', '$', 5},  {'5', '%', 6},
    {'6', '^', 7},   {'7', '&', 8},  {'8', '*', 9},   {'9', '(', 10}, {'0', ')', 11},
    {'-', '_', 12},  {'=', '+', 13}, {'[', '{', 26},  {']', '}', 27}, {';', ':', 39},
    {'\'', '"', 40}, {'`', '~', 41}, {'\\', '|', 43}, {',', '<', 51}, {'.', '>', 52},
    {'/', '?', 53},  {' ', ' ', 57}, {'q', 'Q', 16},  {'w', 'W', 17}, {'e', 'E', 18},
    {'r', 'R', 19},  {'t', 'T', 20}, {'y', 'Y', 21},  {'u', 'U', 22}, {'i', 'I', 23},
    {'o', 'O', 24},  {'p', 'P', 25}, {'a', 'A', 30},  {'s', 'S', 31}, {'d', 'D', 32},
    {'f', 'F', 33},  {'g', 'G', 34}, {'h', 'H', 35},  {'j', 'J', 36}, {'k', 'K', 37},
    {'l', 'L', 38},  {'z', 'Z', 44}, {'x', 'X', 45},  {'c', 'C', 46}, {'v', 'V', 47},
    {'b', 'B', 48},  {'n', 'N', 49}, {'m', 'M', 50},
};

// Indexed by Modifier. The entry for plain only keeps the places aligned; the search skips it.
constexpr std::string_view prefixes[] = {"", "shift+", "ctrl+", "alt+"};

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return text::ascii_lower(c);
}

// Either form finds the row, so '!' and '1' both lead to scan code 2.
const CharKey* find_char_key(char c) {
    for (const CharKey& key : char_keys)
        if (key.plain == c || key.shifted == c) return &key;
    return nullptr;
}

std::optional<Key> from_pair(Pair pair) {
    // Scan code 0 is the table's mark for no key, so the test is on scan and not on ascii, which
    // is 0 for the function and arrow keys.
    if (pair.scan == 0) return std::nullopt;
    return Key{pair.ascii, pair.scan, false};
}

// A character key with one modifier: Shift types the shifted form (a form
// that already needs Shift stays itself); Ctrl and Alt exist for letters.
std::optional<Key> char_with(char c, Modifier modifier) {
    const CharKey* key = find_char_key(c);
    if (!key) return std::nullopt;
    bool letter = is_letter(c);
    auto ascii = [](char value) { return static_cast<std::uint8_t>(value); };
    switch (modifier) {
    // Keeps c itself and not the row's plain form: '!' gives ASCII 33 with the scan code of the 1
    // key.
    case plain: return Key{ascii(c), key->scan, letter};
    // Caps Lock still applies to a shifted letter, so bios_pair turns Shift+A back into 'a' while
    // it is on.
    case shift: return Key{ascii(key->shifted), key->scan, letter};
    case ctrl:
        if (!letter) return std::nullopt;
        // Maps a to z onto 1 to 26: 'c' - 'a' + 1 is 3. Caps Lock must not touch these codes,
        // hence the false.
        return Key{ascii(static_cast<char>(key->plain - 'a' + 1)), key->scan, false};
    case alt:
        if (!letter) return std::nullopt;
        return Key{0, key->scan, false};
    default: return std::nullopt;
    }
}

// Strips the one modifier prefix a name may carry; two are a combination
// the table never gives.
bool split_modifier(std::string_view& name, Modifier& modifier) {
    modifier = plain;
    // Goes round again after each prefix found, since a second one may come earlier in the table:
    // in "ctrl+shift+a" the shift is seen only on the second pass.
    for (bool found = true; found;) {
        found = false;
        for (int m = shift; m < modifier_count; ++m) {
            std::string_view prefix = prefixes[m];
            // Something must be left after the prefix. "ctrl+" alone is not stripped and later
            // fails as a name, while "shift++" leaves "+", a valid key.
            if (name.size() <= prefix.size() ||
                !text::equal_ignoring_case(name.substr(0, prefix.size()), prefix))
                continue;
            // Also refuses the same prefix twice, as in "shift+shift+a".
            if (modifier != plain) return false;
            modifier = static_cast<Modifier>(m);
            name.remove_prefix(prefix.size());
            found = true;
        }
    }
    return true;
}

} // namespace

std::optional<Key> key_from_name(std::string_view name) {
    Modifier modifier = plain;
    if (!split_modifier(name, modifier)) return std::nullopt;
    // Names are tried before single characters, ignoring case. A name that matches here is settled
    // here, even when its entry for the modifier is none.
    for (const NamedKey& key : named_keys)
        if (text::equal_ignoring_case(name, key.name)) return from_pair(key.with[modifier]);
    // Turns away unknown longer names and the empty one, so name[0] below exists.
    if (name.size() != 1) return std::nullopt;
    if (modifier == plain) return key_from_char(name[0]);
    return char_with(is_letter(name[0]) ? lower(name[0]) : name[0], modifier);
}

std::optional<Key> key_from_char(char c) {
    // A capital is typed as Shift plus its letter: 'A' gives ASCII 65, scan code 30, and Caps Lock
    // applies.
    if (c >= 'A' && c <= 'Z') return char_with(lower(c), shift);
    return char_with(c, plain);
}

std::uint16_t bios_pair(Key key, bool caps_lock) {
    char ascii = static_cast<char>(key.ascii);
    // caps_applies alone marks keys that Caps Lock affects, so digits and signs keep their form.
    // The flip works both ways: 'a' (97) becomes 'A' (65), and 'A' becomes 'a'.
    if (caps_lock && key.caps_applies && is_letter(ascii))
        ascii = static_cast<char>(ascii ^ 0x20); // ASCII letters differ in case by bit 5
    // Scan code in the high byte, ASCII in the low: 'a' with scan code 30 gives 0x1E61. The cast
    // to an unsigned byte keeps a negative char from filling the high byte with ones.
    return static_cast<std::uint16_t>(key.scan << 8 | static_cast<std::uint8_t>(ascii));
}

} // namespace keymap

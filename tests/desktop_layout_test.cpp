// The desktop's layout: from XKB's rules names on the root window for the
// group in force, and from what a keymap's keys give where no name is told.
#include <gtest/gtest.h>

#include "platform/keys/dos_layouts.h"
#include "platform/screen_process/desktop_layout.h"

namespace {

using namespace std::string_view_literals;

TEST(DesktopLayout, TheLayoutOfTheGroupInForce) {
    struct Case {
        std::string_view names;
        unsigned group;
        std::string_view layout;
    } cases[] = {
        {"evdev\0pc105\0de\0nodeadkeys\0\0"sv, 0, "de"},
        {"evdev\0pc105\0fr,us\0,\0grp:alt_shift_toggle\0"sv, 0, "fr"},
        {"evdev\0pc105\0us,de\0,\0grp:alt_shift_toggle\0"sv, 1, "de"}, // toggled to the second
        {"evdev\0pc105\0us,de,fr\0\0\0"sv, 2, "fr"},
        {"evdev\0pc105\0us,de\0\0\0"sv, 2, ""}, // a group the names do not list
        {"base\0pc105\0us\0\0\0"sv, 0, "us"},
        {"evdev\0pc105\0\0\0\0"sv, 0, ""},                           // no layout named
        {"evdev\0pc105\0"sv, 0, ""},                                 // cut short after the model
        {"evdev\0pc105"sv, 0, ""},                                   // no layout field at all
        {"evdev\0pc105\0gb"sv, 0, "gb"},                             // the last NUL missing
        {"evdev\0pc105\0us,gb"sv, 1, "gb"},                          // the last NUL missing
        {"evdev\0pc105\0abcdefghijklmno\0"sv, 0, "abcdefghijklmno"}, // 15 fit
        {"evdev\0pc105\0abcdefghijklmnop\0"sv, 0, ""},               // 16 do not
        {"evdev\0pc105\0us,abcdefghijklmnop\0"sv, 1, ""},
        {""sv, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen_process::layout_of_group(c.names, c.group), c.layout)
            << testing::PrintToString(std::string(c.names)) << " group " << c.group;
}

// The characters are those of the keys at the US y, z, q, a, m, w, [, ] and ;
// places, unshifted, as xkbcommon's keymaps of those layouts give them. A dead
// key gives SDL no character: its place keeps the US one ([ on French, ] on
// Swiss German, ; on Greek).
TEST(DesktopLayout, TheKeymapsKeysTellTheLayout) {
    struct Case {
        std::u32string_view characters;
        std::string_view layout;
    } cases[] = {
        {U"yzqamw[];", "us"},
        {U"zyqamwü+ö", "de"},
        {U"zyqamwü]ö", "ch"}, // its ] place is dead: the + alone tells German from Swiss
        {U"ywaq,z[$m", "fr"},
        {U"yzqamwè+ò", "it"},
        {U"yzqamw[+ñ", "es"},
        {U"yzqamwå]ö", "se"},
        {U"yzqamwå]ø", "no"},
        {U"нйфьцхъж", ""}, // one short: the places no longer line up
        {U"няйфьцхъж", "ru"},
        {U"υζ;αμς[];", "gr"},
        {U"zyqamw[];", ""},   // two letters swapped and nothing else: no layout known
        {U"zyqamwü#ö", "de"}, // one odd key of a variant
        {U"zyqamwü+", "de"},  // a missing place counts as no agreement
        {U"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_layouts::desktop_of_characters(c.characters), c.layout)
            << testing::PrintToString(std::string(c.layout));
}

} // namespace

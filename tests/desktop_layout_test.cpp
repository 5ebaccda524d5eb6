// The desktop's layout from XKB's rules names on the root window.
#include <gtest/gtest.h>

#include "platform/screen_process/desktop_layout.h"

namespace {

using namespace std::string_view_literals;

TEST(DesktopLayout, TheFirstGroupOfTheLayouts) {
    struct Case {
        std::string_view names, layout;
    } cases[] = {
        {"evdev\0pc105\0de\0nodeadkeys\0\0"sv, "de"},
        {"evdev\0pc105\0fr,us\0,\0grp:alt_shift_toggle\0"sv, "fr"},
        {"base\0pc105\0us\0\0\0"sv, "us"},
        {"evdev\0pc105\0\0\0\0"sv, ""},                           // no layout named
        {"evdev\0pc105\0"sv, ""},                                 // cut short after the model
        {"evdev\0pc105"sv, ""},                                   // no layout field at all
        {"evdev\0pc105\0gb"sv, "gb"},                             // the last NUL missing
        {"evdev\0pc105\0abcdefghijklmno\0"sv, "abcdefghijklmno"}, // 15 fit
        {"evdev\0pc105\0abcdefghijklmnop\0"sv, ""},               // 16 do not
        {""sv, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen_process::first_layout(c.names), c.layout)
            << testing::PrintToString(std::string(c.names));
}

} // namespace

// The desktop's keyboard layout: on X11 as XKB names it on the root window,
// on Wayland as its keymap's keys tell it.
#pragma once

#include <string>
#include <string_view>

namespace screen_process {

// The layout of group number group (0 the first) in an _XKB_RULES_NAMES
// property's value (rules, model, layouts, variants and options, each ended
// by a NUL): "de" of "evdev\0pc105\0us,de\0\0\0" for group 1. Empty when there
// is none, or when it is longer than the 15 characters WindowState keeps (cut
// short it would name another).
std::string layout_of_group(std::string_view names, unsigned group);

} // namespace screen_process

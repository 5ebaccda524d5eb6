// The desktop's keyboard layout as XKB names it on the root window.
#pragma once

#include <string>
#include <string_view>

namespace screen_process {

// The first layout of an _XKB_RULES_NAMES property's value (rules, model,
// layouts, variants and options, each ended by a NUL): "de" of
// "evdev\0pc105\0de,us\0\0\0". Empty when there is none, or when it is longer
// than the 15 characters WindowState keeps (cut short it would name another).
std::string first_layout(std::string_view names);

} // namespace screen_process

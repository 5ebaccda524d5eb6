// What a key press in the window means to the machine: a BIOS key, one of
// the window's own keys, or nothing (a modifier alone, a key the table lacks).
#pragma once

#include <cstdint>

#include "platform/keys/keymap.h"

namespace window_keys {

enum class Action { none, key, toggle_fullscreen, toggle_caps_lock };

struct Press {
    Action action = Action::none;
    keymap::Key key{}; // for Action::key
};

// keycode and modifiers as SDL reports them in a key-down event.
Press press_from_sdl(std::int32_t keycode, std::uint16_t modifiers);

} // namespace window_keys

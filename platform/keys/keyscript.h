// The headless key script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/fault.h"
#include "platform/keys/keymap.h"

namespace keyscript {

enum class Kind { key, typeahead, snap, eject, insert, capslock };

struct Item {
    Kind kind = Kind::key;
    int wait_ms = -1;              // -1: due at once after the item before
    std::vector<keymap::Key> keys; // one for key, several for typeahead
    std::string argument;          // snap file name, drive letter
    int line = 0;
};

// Throws a Fault with its line (no file). "text" becomes one key item per character.
std::vector<Item> parse(std::string_view text);

} // namespace keyscript

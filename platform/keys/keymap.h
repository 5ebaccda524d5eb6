// The keyboard table: which BIOS pair a key with its modifiers gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace keymap {

struct Key {
    std::uint8_t ascii; // as with Caps Lock off
    std::uint8_t scan;
    bool caps_applies; // a letter: Caps Lock swaps its case
};

// "Enter", "F1", "Ctrl+Left", "Alt+x", "Shift+Tab" (case-insensitive
// names and prefixes); nothing for a combination the BIOS table lacks.
std::optional<Key> key_from_name(std::string_view name);
// A printable ASCII character typed on a US keyboard ('h', 'H', ';').
std::optional<Key> key_from_char(char c);
// The BIOS pair (ascii low, scan high) the key gives with this Caps Lock.
std::uint16_t bios_pair(Key key, bool caps_lock);

} // namespace keymap

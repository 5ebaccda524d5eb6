// A BIOS key as the keys pressed for it on a US keyboard, in SDL 1.2's key
// numbers: what the headless machine hands DOSBox for a key of the script.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keys/keymap.h"

namespace guest_keys {

// SDL 1.2's numbers of the keys held with another.
inline constexpr std::uint16_t left_shift = 304, left_ctrl = 306, left_alt = 308, caps_lock = 301;
// SDL 1.2's modifier bits of those keys.
inline constexpr std::uint16_t shift_bit = 0x0001, ctrl_bit = 0x0040, alt_bit = 0x0100;

struct Press {
    std::uint16_t modifier = 0; // left_shift, left_ctrl or left_alt held around it; 0 none
    std::uint16_t key = 0;      // SDL 1.2's number of the key at that place
};

// The presses for a key of the BIOS table; none for a pair no US key gives.
std::optional<Press> press_for(keymap::Key key);
// SDL 1.2's modifier bit of a modifier key (0 for none).
std::uint16_t modifier_bit(std::uint16_t modifier);

} // namespace guest_keys

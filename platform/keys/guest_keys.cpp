// BIOS scan codes name the key's place on the keyboard; SDL 1.2 names the
// same places by the character the key types on a US keyboard (letters in
// lower case) or by its own numbers for the others.
#include "platform/keys/guest_keys.h"

#include "platform/keys/pc_keys.h"

namespace guest_keys {

namespace {

// The scan codes the BIOS gives for a key held with a modifier: the
// modifier and the key's own scan code.
constexpr struct {
    std::uint8_t first, last; // a range of scan codes
    std::uint16_t modifier;
    std::uint8_t base; // the scan code of the first one's key
} combined[] = {
    {84, 93, left_shift, 59},  {94, 103, left_ctrl, 59},  {104, 113, left_alt, 59},
    {115, 115, left_ctrl, 75}, {116, 116, left_ctrl, 77}, {117, 117, left_ctrl, 79},
    {118, 118, left_ctrl, 81}, {119, 119, left_ctrl, 71}, {132, 132, left_ctrl, 73},
    {15, 15, left_shift, 15},
};

std::uint16_t key_at(std::uint8_t scan) {
    const pc_keys::PcKey* key = pc_keys::with_bios_scan(scan);
    return key ? key->key : 0;
}

bool letter_scan(std::uint8_t scan) {
    std::uint16_t key = key_at(scan);
    return key >= 'a' && key <= 'z';
}

// A character's key is shifted when the character is not what the key
// types alone.
std::optional<Press> typed(keymap::Key key) {
    std::uint16_t place = key_at(key.scan);
    if (place == 0) return std::nullopt;
    bool shifted = key.ascii != place;
    return Press{shifted ? left_shift : std::uint16_t{0}, place};
}

// An ASCII 0 pair: a key held with a modifier, or one that types nothing.
std::optional<Press> extended(keymap::Key key) {
    for (const auto& range : combined)
        if (key.scan >= range.first && key.scan <= range.last)
            return Press{range.modifier,
                         key_at(static_cast<std::uint8_t>(range.base + key.scan - range.first))};
    std::uint16_t place = key_at(key.scan);
    if (place == 0) return std::nullopt;
    return Press{letter_scan(key.scan) ? left_alt : std::uint16_t{0}, place};
}

} // namespace

std::optional<Press> press_for(keymap::Key key) {
    if (key.ascii >= 32 && key.ascii < 127) return typed(key);
    if (key.ascii == 0) return extended(key);
    // Ctrl with a letter gives 1 to 26, as do Enter, Tab and Backspace alone.
    std::uint16_t place = key_at(key.scan);
    if (place == 0) return std::nullopt;
    return Press{letter_scan(key.scan) ? left_ctrl : std::uint16_t{0}, place};
}

std::uint16_t modifier_bit(std::uint16_t modifier) {
    switch (modifier) {
    case left_shift: return shift_bit;
    case left_ctrl: return ctrl_bit;
    case left_alt: return alt_bit;
    default: return 0;
    }
}

} // namespace guest_keys

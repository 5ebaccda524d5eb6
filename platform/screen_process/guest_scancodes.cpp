#include "platform/screen_process/guest_scancodes.h"

#include <algorithm>

#include "platform/keys/pc_keys.h"

namespace screen_process {

namespace {

struct Modifier {
    std::uint16_t key, bit; // SDL 1.2's SDLKey and SDLMod
};

constexpr Modifier modifier_keys[] = {
    {304, 0x0001}, // Left Shift
    {303, 0x0002}, // Right Shift
    {306, 0x0040}, // Left Ctrl
    {305, 0x0080}, // Right Ctrl
    {308, 0x0100}, // Left Alt
    {307, 0x0200}, // Right Alt
};
constexpr std::uint16_t num_lock_bit = 0x1000, caps_lock_bit = 0x2000;

// SDL2 numbers the side buttons 4 and 5, which SDL 1.2 gives the wheel.
constexpr std::uint8_t buttons[] = {0, 1, 2, 3, 6, 7};

} // namespace

std::uint16_t us_key_at(int scancode) {
    const pc_keys::PcKey* key = pc_keys::at_place(scancode);
    return key ? key->key : 0;
}

std::uint8_t guest_button(std::uint8_t sdl2_button) {
    return sdl2_button < std::size(buttons) ? buttons[sdl2_button] : 0;
}

std::optional<guest_event> HeldKeys::press(int scancode, Locks locks) {
    std::uint16_t key = us_key_at(scancode);
    if (key == 0) return std::nullopt;
    if (std::find(held_.begin(), held_.end(), key) == held_.end()) held_.push_back(key);
    // As in SDL 1.2, a modifier's own press already counts it held.
    return guest_key_event(GUEST_KEY_DOWN, key, modifiers(locks));
}

std::optional<guest_event> HeldKeys::release(int scancode, Locks locks) {
    auto place = std::find(held_.begin(), held_.end(), us_key_at(scancode));
    if (place == held_.end()) return std::nullopt;
    std::uint16_t key = *place;
    held_.erase(place);
    return guest_key_event(GUEST_KEY_UP, key, modifiers(locks));
}

std::vector<guest_event> HeldKeys::release_all(Locks locks) {
    std::vector<guest_event> events;
    while (!held_.empty()) {
        std::uint16_t key = held_.back();
        held_.pop_back();
        events.push_back(guest_key_event(GUEST_KEY_UP, key, modifiers(locks)));
    }
    return events;
}

std::uint16_t HeldKeys::modifiers(Locks locks) const {
    std::uint16_t bits = (locks.num ? num_lock_bit : 0) | (locks.caps ? caps_lock_bit : 0);
    for (const Modifier& modifier : modifier_keys)
        if (std::find(held_.begin(), held_.end(), modifier.key) != held_.end())
            bits |= modifier.bit;
    return bits;
}

// The main block's keys, those that type a character: there a Linux input
// code is the PC's scan code, the BIOS's of the key alone.
int place_of_input_code(int code) {
    const pc_keys::PcKey* key = pc_keys::with_bios_scan(code);
    bool types = key && key->key > ' ' && key->key < 127;
    return types ? key->place : -1;
}

} // namespace screen_process

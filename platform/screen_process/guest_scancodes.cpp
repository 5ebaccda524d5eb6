#include "platform/screen_process/guest_scancodes.h"

#include <SDL2/SDL_scancode.h>

#include <algorithm>

namespace screen_process {

namespace {

struct Place {
    SDL_Scancode scancode;
    std::uint16_t key; // SDL 1.2's SDLKey
};

// SDL 1.2's values are its SDL_keysym.h's (the unit test compares them).
// The ISO keyboard's extra keys are the US layout's keys there: the one
// beside Enter is backslash (it has the same PC scan code), the one beside
// left Shift is "<".
constexpr Place places[] = {
    {SDL_SCANCODE_A, 97},
    {SDL_SCANCODE_B, 98},
    {SDL_SCANCODE_C, 99},
    {SDL_SCANCODE_D, 100},
    {SDL_SCANCODE_E, 101},
    {SDL_SCANCODE_F, 102},
    {SDL_SCANCODE_G, 103},
    {SDL_SCANCODE_H, 104},
    {SDL_SCANCODE_I, 105},
    {SDL_SCANCODE_J, 106},
    {SDL_SCANCODE_K, 107},
    {SDL_SCANCODE_L, 108},
    {SDL_SCANCODE_M, 109},
    {SDL_SCANCODE_N, 110},
    {SDL_SCANCODE_O, 111},
    {SDL_SCANCODE_P, 112},
    {SDL_SCANCODE_Q, 113},
    {SDL_SCANCODE_R, 114},
    {SDL_SCANCODE_S, 115},
    {SDL_SCANCODE_T, 116},
    {SDL_SCANCODE_U, 117},
    {SDL_SCANCODE_V, 118},
    {SDL_SCANCODE_W, 119},
    {SDL_SCANCODE_X, 120},
    {SDL_SCANCODE_Y, 121},
    {SDL_SCANCODE_Z, 122},
    {SDL_SCANCODE_1, 49},
    {SDL_SCANCODE_2, 50},
    {SDL_SCANCODE_3, 51},
    {SDL_SCANCODE_4, 52},
    {SDL_SCANCODE_5, 53},
    {SDL_SCANCODE_6, 54},
    {SDL_SCANCODE_7, 55},
    {SDL_SCANCODE_8, 56},
    {SDL_SCANCODE_9, 57},
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_MINUS, 45},
    {SDL_SCANCODE_EQUALS, 61},
    {SDL_SCANCODE_LEFTBRACKET, 91},
    {SDL_SCANCODE_RIGHTBRACKET, 93},
    {SDL_SCANCODE_BACKSLASH, 92},
    {SDL_SCANCODE_NONUSHASH, 92},
    {SDL_SCANCODE_SEMICOLON, 59},
    {SDL_SCANCODE_APOSTROPHE, 39},
    {SDL_SCANCODE_GRAVE, 96},
    {SDL_SCANCODE_COMMA, 44},
    {SDL_SCANCODE_PERIOD, 46},
    {SDL_SCANCODE_SLASH, 47},
    {SDL_SCANCODE_NONUSBACKSLASH, 60},
    {SDL_SCANCODE_F1, 282},
    {SDL_SCANCODE_F2, 283},
    {SDL_SCANCODE_F3, 284},
    {SDL_SCANCODE_F4, 285},
    {SDL_SCANCODE_F5, 286},
    {SDL_SCANCODE_F6, 287},
    {SDL_SCANCODE_F7, 288},
    {SDL_SCANCODE_F8, 289},
    {SDL_SCANCODE_F9, 290},
    {SDL_SCANCODE_F10, 291},
    {SDL_SCANCODE_F11, 292},
    {SDL_SCANCODE_F12, 293},
    {SDL_SCANCODE_F13, 294},
    {SDL_SCANCODE_F14, 295},
    {SDL_SCANCODE_F15, 296},
    {SDL_SCANCODE_PRINTSCREEN, 316},
    {SDL_SCANCODE_SYSREQ, 317},
    {SDL_SCANCODE_SCROLLLOCK, 302},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 277},
    {SDL_SCANCODE_HOME, 278},
    {SDL_SCANCODE_PAGEUP, 280},
    {SDL_SCANCODE_DELETE, 127},
    {SDL_SCANCODE_END, 279},
    {SDL_SCANCODE_PAGEDOWN, 281},
    {SDL_SCANCODE_RIGHT, 275},
    {SDL_SCANCODE_LEFT, 276},
    {SDL_SCANCODE_DOWN, 274},
    {SDL_SCANCODE_UP, 273},
    {SDL_SCANCODE_NUMLOCKCLEAR, 300},
    {SDL_SCANCODE_KP_DIVIDE, 267},
    {SDL_SCANCODE_KP_MULTIPLY, 268},
    {SDL_SCANCODE_KP_MINUS, 269},
    {SDL_SCANCODE_KP_PLUS, 270},
    {SDL_SCANCODE_KP_ENTER, 271},
    {SDL_SCANCODE_KP_EQUALS, 272},
    {SDL_SCANCODE_KP_PERIOD, 266},
    {SDL_SCANCODE_KP_0, 256},
    {SDL_SCANCODE_KP_1, 257},
    {SDL_SCANCODE_KP_2, 258},
    {SDL_SCANCODE_KP_3, 259},
    {SDL_SCANCODE_KP_4, 260},
    {SDL_SCANCODE_KP_5, 261},
    {SDL_SCANCODE_KP_6, 262},
    {SDL_SCANCODE_KP_7, 263},
    {SDL_SCANCODE_KP_8, 264},
    {SDL_SCANCODE_KP_9, 265},
    {SDL_SCANCODE_CAPSLOCK, 301},
    {SDL_SCANCODE_LSHIFT, 304},
    {SDL_SCANCODE_RSHIFT, 303},
    {SDL_SCANCODE_LCTRL, 306},
    {SDL_SCANCODE_RCTRL, 305},
    {SDL_SCANCODE_LALT, 308},
    {SDL_SCANCODE_RALT, 307},
    {SDL_SCANCODE_LGUI, 311},
    {SDL_SCANCODE_RGUI, 312},
    {SDL_SCANCODE_APPLICATION, 319},
    {SDL_SCANCODE_MENU, 319},
    {SDL_SCANCODE_HELP, 315},
    {SDL_SCANCODE_UNDO, 322},
    {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_POWER, 320},
};

struct Modifier {
    std::uint16_t key, bit; // SDL 1.2's SDLKey and SDLMod
};

constexpr Modifier modifier_keys[] = {
    {304, 0x0001}, {303, 0x0002}, {306, 0x0040}, {305, 0x0080}, {308, 0x0100}, {307, 0x0200},
};
constexpr std::uint16_t num_lock_bit = 0x1000, caps_lock_bit = 0x2000;

// SDL2 numbers the side buttons 4 and 5, which SDL 1.2 gives the wheel.
constexpr std::uint8_t buttons[] = {0, 1, 2, 3, 6, 7};

} // namespace

std::uint16_t us_key_at(int scancode) {
    for (const Place& place : places)
        if (place.scancode == scancode) return place.key;
    return 0;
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

namespace {

// Linux input codes of the main block: the PC's scan codes of those keys.
constexpr struct {
    int code;
    SDL_Scancode place;
} main_block[] = {
    {2, SDL_SCANCODE_1},
    {3, SDL_SCANCODE_2},
    {4, SDL_SCANCODE_3},
    {5, SDL_SCANCODE_4},
    {6, SDL_SCANCODE_5},
    {7, SDL_SCANCODE_6},
    {8, SDL_SCANCODE_7},
    {9, SDL_SCANCODE_8},
    {10, SDL_SCANCODE_9},
    {11, SDL_SCANCODE_0},
    {12, SDL_SCANCODE_MINUS},
    {13, SDL_SCANCODE_EQUALS},
    {16, SDL_SCANCODE_Q},
    {17, SDL_SCANCODE_W},
    {18, SDL_SCANCODE_E},
    {19, SDL_SCANCODE_R},
    {20, SDL_SCANCODE_T},
    {21, SDL_SCANCODE_Y},
    {22, SDL_SCANCODE_U},
    {23, SDL_SCANCODE_I},
    {24, SDL_SCANCODE_O},
    {25, SDL_SCANCODE_P},
    {26, SDL_SCANCODE_LEFTBRACKET},
    {27, SDL_SCANCODE_RIGHTBRACKET},
    {30, SDL_SCANCODE_A},
    {31, SDL_SCANCODE_S},
    {32, SDL_SCANCODE_D},
    {33, SDL_SCANCODE_F},
    {34, SDL_SCANCODE_G},
    {35, SDL_SCANCODE_H},
    {36, SDL_SCANCODE_J},
    {37, SDL_SCANCODE_K},
    {38, SDL_SCANCODE_L},
    {39, SDL_SCANCODE_SEMICOLON},
    {40, SDL_SCANCODE_APOSTROPHE},
    {41, SDL_SCANCODE_GRAVE},
    {43, SDL_SCANCODE_BACKSLASH},
    {44, SDL_SCANCODE_Z},
    {45, SDL_SCANCODE_X},
    {46, SDL_SCANCODE_C},
    {47, SDL_SCANCODE_V},
    {48, SDL_SCANCODE_B},
    {49, SDL_SCANCODE_N},
    {50, SDL_SCANCODE_M},
    {51, SDL_SCANCODE_COMMA},
    {52, SDL_SCANCODE_PERIOD},
    {53, SDL_SCANCODE_SLASH},
    {86, SDL_SCANCODE_NONUSBACKSLASH},
};

} // namespace

int place_of_input_code(int code) {
    for (const auto& key : main_block)
        if (key.code == code) return key.place;
    return -1;
}

} // namespace screen_process

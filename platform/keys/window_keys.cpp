// SDL's key-down events as the machine's keys. SDL reports the key itself
// (keycode) and the modifiers held; text events are not used, so Ctrl and
// Alt combinations and the function keys arrive the same way as letters.
#include "platform/keys/window_keys.h"

#include <SDL2/SDL_keycode.h>

#include <string>
#include <string_view>

namespace window_keys {

namespace {

struct NamedCode {
    SDL_Keycode code;
    std::string_view name;
};

constexpr NamedCode named_codes[] = {
    {SDLK_RETURN, "Enter"},
    {SDLK_KP_ENTER, "Enter"},
    {SDLK_ESCAPE, "Esc"},
    {SDLK_TAB, "Tab"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_SPACE, "Space"},
    {SDLK_UP, "Up"},
    {SDLK_DOWN, "Down"},
    {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},
    {SDLK_PAGEUP, "PgUp"},
    {SDLK_PAGEDOWN, "PgDn"},
    {SDLK_HOME, "Home"},
    {SDLK_END, "End"},
    {SDLK_INSERT, "Ins"},
    {SDLK_DELETE, "Del"},
    {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},
    {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},
    {SDLK_F11, "F11"},
    {SDLK_F12, "F12"},
};

// The keypad: its editing key with Num Lock off ("" for none), its
// character with it on (the operators type their character either way).
struct KeypadCode {
    SDL_Keycode code;
    std::string_view num_lock_off;
    char character;
};

constexpr KeypadCode keypad_codes[] = {
    {SDLK_KP_0, "Ins", '0'},      {SDLK_KP_1, "End", '1'},      {SDLK_KP_2, "Down", '2'},
    {SDLK_KP_3, "PgDn", '3'},     {SDLK_KP_4, "Left", '4'},     {SDLK_KP_5, "", '5'},
    {SDLK_KP_6, "Right", '6'},    {SDLK_KP_7, "Home", '7'},     {SDLK_KP_8, "Up", '8'},
    {SDLK_KP_9, "PgUp", '9'},     {SDLK_KP_PERIOD, "Del", '.'}, {SDLK_KP_DIVIDE, "/", '/'},
    {SDLK_KP_MULTIPLY, "*", '*'}, {SDLK_KP_MINUS, "-", '-'},    {SDLK_KP_PLUS, "+", '+'},
};

// The key's name as the keyboard table spells it; "" for none.
std::string base_name(SDL_Keycode code, bool num_lock) {
    for (const NamedCode& named : named_codes)
        if (named.code == code) return std::string(named.name);
    for (const KeypadCode& pad : keypad_codes) {
        if (pad.code != code) continue;
        return num_lock ? std::string(1, pad.character) : std::string(pad.num_lock_off);
    }
    // Printable keys report their unshifted character as the keycode.
    if (code > ' ' && code < 127) return std::string(1, static_cast<char>(code));
    return {};
}

std::optional<keymap::Key> key_with(const std::string& base, std::uint16_t modifiers,
                                    bool with_shift) {
    std::string name;
    if (with_shift && (modifiers & KMOD_SHIFT)) name += "Shift+";
    if (modifiers & KMOD_CTRL) name += "Ctrl+";
    if (modifiers & KMOD_ALT) name += "Alt+";
    return keymap::key_from_name(name + base);
}

} // namespace

Press press_from_sdl(std::int32_t keycode, std::uint16_t modifiers) {
    bool enter = keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER;
    if (enter && (modifiers & KMOD_ALT)) return {Action::toggle_fullscreen, {}};
    if (keycode == SDLK_CAPSLOCK) return {Action::toggle_caps_lock, {}};
    std::string base = base_name(keycode, (modifiers & KMOD_NUM) != 0);
    if (base.empty()) return {};
    // A key the table lacks with Shift is the key without it (Shift+Up is Up).
    auto key = key_with(base, modifiers, true);
    if (!key && (modifiers & KMOD_SHIFT)) key = key_with(base, modifiers, false);
    if (!key) return {};
    return {Action::key, *key};
}

} // namespace window_keys

/*
 * Turns key presses and typed text into BIOS key pairs and toggles. A press is held back until the
 * next input, because only that shows whether the press typed something: feed then lets either the
 * text or the press itself give the outcome, and settle gives out a press that no text followed.
 * translate runs a whole batch through one KeyTranslator, flipping caps lock on the way so that
 * later inputs see the new state.
 */
#include "platform/screen_process/key_translation.h"

#include <SDL2/SDL_keycode.h>

#include "platform/base/cp437.h"
#include "platform/keys/keymap.h"
#include "platform/keys/window_keys.h"

namespace screen_process {

namespace {

// The code points of UTF-8 text; a broken sequence is skipped.
std::vector<std::uint32_t> code_points(const std::string& text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80       ? 1
                     : lead >> 5 == 6  ? 2
                     : lead >> 4 == 14 ? 3
                     : lead >> 3 == 30 ? 4
                                       : 0;
        // Only one byte is skipped, so decoding picks up again at the next valid lead byte after a
        // stray or cut-off sequence.
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For é, bytes C3 A9, the length is 2,
        // C3 & 1F gives 3, and 3 << 6 | 29 gives E9.
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

// ASCII and Latin-1 letters swap case by bit 5 (but for × and ÷).
std::uint32_t flip_case(std::uint32_t point) {
    bool ascii = (point | 0x20) >= 'a' && (point | 0x20) <= 'z';
    // ß (DF) and ÿ (FF) differ by bit 5 but are no case pair, so DF is left out and the range ends
    // at FE.
    bool latin = point >= 0xC0 && point <= 0xFE && point != 0xD7 && point != 0xF7 && point != 0xDF;
    return ascii || latin ? point ^ 0x20 : point;
}

// The lower-case form has bit 5 set and is the larger: 'A' (41) flips to 61 and is replaced, 'a'
// flips to 41 and stays.
std::uint32_t lower(std::uint32_t point) {
    return flip_case(point) > point ? flip_case(point) : point;
}

bool host_caps(std::uint16_t modifiers) {
    return (modifiers & KMOD_CAPS) != 0;
}

void add_text(const Input& text, bool machine_caps, std::vector<Outcome>& out) {
    for (std::uint32_t point : code_points(text.text)) {
        // The desktop's caps lock has already shaped the text, so the case is flipped only where
        // the machine's differs: with the machine's on and the desktop's off, 'a' becomes 'A'.
        if (machine_caps != host_caps(text.modifiers)) point = flip_case(point);
        int byte = cp437::byte_of(point);
        if (byte < 0) continue;
        std::uint8_t scan = 0;
        if (point < 0x80)
            if (auto key = keymap::key_from_char(static_cast<char>(point))) scan = key->scan;
        // The scan code goes in the high byte and the CP437 character in the low one; characters
        // outside ASCII keep scan code 0.
        out.push_back({Effect::key, static_cast<std::uint16_t>(scan << 8 | byte)});
    }
}

void add_press(const Input& press, bool machine_caps, std::vector<Outcome>& out) {
    window_keys::Press meaning = window_keys::press_from_sdl(press.keycode, press.modifiers);
    switch (meaning.action) {
    case window_keys::Action::key:
        out.push_back({Effect::key, keymap::bios_pair(meaning.key, machine_caps)});
        break;
    case window_keys::Action::toggle_fullscreen:
        // A held key repeats, and acting on each repeat would switch the mode back and forth.
        if (!press.repeat) out.push_back({Effect::toggle_fullscreen, 0});
        break;
    case window_keys::Action::toggle_caps_lock:
        if (!press.repeat) out.push_back({Effect::toggle_caps_lock, 0});
        break;
    case window_keys::Action::none: break;
    }
}

// Right Alt is AltGr where it types something else than the key alone
// (German AltGr+ß is '\'); elsewhere it is Alt.
bool typed_with_altgr(const Input& press, const Input& text) {
    std::vector<std::uint32_t> points = code_points(text.text);
    // A keycode with the scancode bit stands for no character, so there is nothing to compare the
    // text with.
    if (points.size() != 1 || (press.keycode & SDLK_SCANCODE_MASK)) return true;
    // Right Alt+Q that types "q" matches its key and counts as Alt; where it types '@' the two
    // differ and the text wins.
    return lower(points[0]) != lower(static_cast<std::uint32_t>(press.keycode));
}

bool text_wins(const Input& press, const Input& text) {
    window_keys::Press meaning = window_keys::press_from_sdl(press.keycode, press.modifiers);
    if (meaning.action == window_keys::Action::toggle_fullscreen ||
        meaning.action == window_keys::Action::toggle_caps_lock)
        return false;
    // Tested before right Alt, so Ctrl or left Alt held together with it still goes by the key.
    if (press.modifiers & (KMOD_CTRL | KMOD_LALT)) return false;
    if (press.modifiers & (KMOD_RALT | KMOD_MODE)) return typed_with_altgr(press, text);
    return true;
}

} // namespace

std::vector<Outcome> KeyTranslator::feed(const Input& input, bool machine_caps) {
    std::vector<Outcome> out;
    if (input.type == InputType::text && held_) {
        if (text_wins(*held_, input))
            add_text(input, machine_caps, out);
        else
            add_press(*held_, machine_caps, out);
        held_.reset();
        return out;
    }
    // A press still held got no text, so its outcome comes out first, ahead of this input's, using
    // the caps state passed now.
    out = settle(machine_caps);
    if (input.type == InputType::key_down)
        held_ = input;
    else if (input.type == InputType::text)
        add_text(input, machine_caps, out);
    return out;
}

std::vector<Outcome> KeyTranslator::settle(bool machine_caps) {
    std::vector<Outcome> out;
    if (held_) add_press(*held_, machine_caps, out);
    held_.reset();
    return out;
}

std::vector<Outcome> translate(const std::vector<Input>& inputs, bool machine_caps) {
    KeyTranslator translator;
    std::vector<Outcome> all;
    auto take = [&](const std::vector<Outcome>& some) {
        for (const Outcome& outcome : some) {
            if (outcome.effect == Effect::toggle_caps_lock) machine_caps = !machine_caps;
            all.push_back(outcome);
        }
    };
    for (const Input& input : inputs) take(translator.feed(input, machine_caps));
    // The last press has no input after it, so without this its key would be lost.
    take(translator.settle(machine_caps));
    return all;
}

} // namespace screen_process

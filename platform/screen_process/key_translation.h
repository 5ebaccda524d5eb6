// Turning the window's key presses and typed text into the machine's keys.
// A press that types text gives that text's character; every other press
// gives its key from the BIOS table, so no key arrives twice. SDL reports
// a press and then its text, so a press is held until the next input shows
// whether text follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace screen_process {

enum class InputType { key_down, text, other };

// One input as SDL reports it.
struct Input {
    InputType type = InputType::other;
    std::int32_t keycode = 0;    // key_down: SDL's keycode
    std::uint16_t modifiers = 0; // SDL's modifiers (for text: those held as it came)
    bool repeat = false;         // key_down: the key repeats
    std::string text;            // text: UTF-8
};

enum class Effect { key, toggle_fullscreen, toggle_caps_lock };

struct Outcome {
    Effect effect = Effect::key;
    std::uint16_t pair = 0; // Effect::key: the BIOS pair (ascii low, scan high)
    bool operator==(const Outcome&) const = default;
};

class KeyTranslator {
  public:
    // What one more input settles; machine_caps is the machine's Caps Lock.
    std::vector<Outcome> feed(const Input& input, bool machine_caps);
    // No input is queued: a held press gives its key.
    std::vector<Outcome> settle(bool machine_caps);
    bool holding() const { return held_.has_value(); }

  private:
    std::optional<Input> held_; // a key press whose text may follow
};

// A whole run of inputs, the machine's Caps Lock following its own toggles.
std::vector<Outcome> translate(const std::vector<Input>& inputs, bool machine_caps);

} // namespace screen_process

// The window's keys and buttons as DOSBox (SDL 1.2) knows them: a key is
// the SDL 1.2 key at its place on a US keyboard, whatever the desktop's
// layout, so DOSBox's own keyboard layout gives the character; with it the
// SDL 1.2 modifiers held. The keys held are kept, to let go of them all
// when the window stops passing keys.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display/guest_picture.h"

namespace screen_process {

// The SDL 1.2 key (SDLKey) at the place of SDL2's scancode; 0 for none.
std::uint16_t us_key_at(int scancode);

// SDL2's scancode of a key of the main block by its place: the Linux input
// code (an X keycode less 8). SDL2 names letter keys by the letter the
// desktop's layout types, not by their place; -1 outside the block.
int place_of_input_code(int code);

// SDL 1.2's number of SDL2's mouse button; 0 for none.
std::uint8_t guest_button(std::uint8_t sdl2_button);

// The lock keys' state, as the desktop keeps it.
struct Locks {
    bool num = false, caps = false;
};

class HeldKeys {
  public:
    // The event of a press at a place; nothing for a key without one.
    std::optional<guest_event> press(int scancode, Locks locks);
    // The event of a release; nothing unless the key was pressed here.
    std::optional<guest_event> release(int scancode, Locks locks);
    // A release of every key held, the last pressed first.
    std::vector<guest_event> release_all(Locks locks);
    // SDL 1.2's modifiers (SDLMod) of the keys held and the locks.
    std::uint16_t modifiers(Locks locks) const;

  private:
    std::vector<std::uint16_t> held_; // SDL 1.2 keys, in the order pressed
};

} // namespace screen_process

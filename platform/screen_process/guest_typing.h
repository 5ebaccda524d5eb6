// The keys the window's presses would have given our type-ahead buffer
// while they go to a DOS program's picture: the window's own translation
// (key_translation.h), each key given to the press that made it in the
// guest's queue (guest_ring.h). SDL reports a press and then its text, so
// a press's key is known only at the input after it.
#pragma once

#include <cstdint>

#include "platform/screen_process/guest_queue.h"
#include "platform/screen_process/key_translation.h"

namespace screen_process {

class GuestTyping {
  public:
    // A key press (input.type is key_down) sent as press number; 0 for one
    // that was not (a repeat: DOSBox repeats itself).
    void press(GuestQueue& queue, const Input& input, std::uint32_t number, bool machine_caps);
    // Text, from the press held before it.
    void text(GuestQueue& queue, const Input& input, bool machine_caps);
    // No text follows the press held.
    void settle(GuestQueue& queue, bool machine_caps);

  private:
    void give(GuestQueue& queue, std::uint32_t number, const std::vector<Outcome>& outcomes);
    KeyTranslator translator_;
    std::uint32_t held_ = 0; // the press the translator holds
};

} // namespace screen_process

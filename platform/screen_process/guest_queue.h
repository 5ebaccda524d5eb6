// The screen's end of the guest picture's event ring (display/guest_ring.h):
// events go in their order, and those a full ring has no room for wait
// here, so the window never waits; the library says on the screen's socket
// when it has made room. Each key press is remembered with the keys it
// would have given our type-ahead buffer until the library takes it: what
// DOSBox never took when it ends goes to the program that reads next.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/display/guest_picture.h"

namespace screen_process {

// A key press sent to the guest and not known to be taken.
struct GuestPress {
    std::uint32_t number = 0;           // as queue_guest_press gave it
    std::optional<std::uint32_t> place; // its count in the ring, once there
    std::vector<std::uint16_t> keys;    // the BIOS pairs it gives our buffer
};

struct GuestQueue {
    struct Waiting {
        guest_event event;
        std::uint32_t press = 0; // the press's number; 0 for other events
    };
    std::deque<Waiting> waiting;    // in order, for the ring
    std::deque<GuestPress> presses; // oldest first
    std::uint32_t last_press = 0;
};

// Sends the event behind the ones waiting, or keeps it. A motion waiting
// last is replaced by the new one: only where the mouse is now counts.
void queue_guest_event(guest_picture& picture, GuestQueue& queue, const guest_event& event);
// A key press, sent or kept as queue_guest_event does, and remembered; its
// number (never 0), by which its keys are given.
std::uint32_t queue_guest_press(guest_picture& picture, GuestQueue& queue,
                                const guest_event& event);
// The keys of a press; nothing once the library has taken it.
void give_press_keys(GuestQueue& queue, std::uint32_t number,
                     const std::vector<std::uint16_t>& keys);
// Sends what the ring has room for; true when nothing is left waiting.
bool send_waiting(guest_picture& picture, GuestQueue& queue);
// The run is over: the keys of the presses the library never took, in the
// order pressed. Nothing is left waiting or remembered.
std::vector<std::uint16_t> untaken_keys(const guest_picture& picture, GuestQueue& queue);

} // namespace screen_process

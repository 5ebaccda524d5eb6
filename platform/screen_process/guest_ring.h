// The screen's end of the guest picture's event ring (guest_picture.h):
// events go in their order, and those a full ring has no room for wait
// here, so the window never waits; the library says on the screen's socket
// when it has made room.
#pragma once

#include <deque>

#include "platform/display/guest_picture.h"

namespace screen_process {

struct GuestQueue {
    std::deque<guest_event> waiting; // in order, for the ring
};

// Sends the event behind the ones waiting, or keeps it. A motion waiting
// last is replaced by the new one: only where the mouse is now counts.
void queue_guest_event(guest_picture& picture, GuestQueue& queue, const guest_event& event);
// Sends what the ring has room for; true when nothing is left waiting.
bool send_waiting(guest_picture& picture, GuestQueue& queue);

} // namespace screen_process

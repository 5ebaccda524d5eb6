// The screen's end of the guest picture's event ring: it is the only
// writer of ring_head, the library the only writer of ring_tail.
#pragma once

#include "platform/display/guest_picture.h"

namespace screen_process {

// Adds an event; false (the event dropped) when the ring is full.
bool push_guest_event(guest_picture& picture, const guest_event& event);

} // namespace screen_process

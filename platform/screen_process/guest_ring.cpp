/*
 * Keeps guest events in order through a deque in front of the ring: a new event joins the back,
 * then the front is pushed until the ring refuses, and only a pushed event is removed.
 */
#include "platform/screen_process/guest_ring.h"

namespace screen_process {

void queue_guest_event(guest_picture& picture, GuestQueue& queue, const guest_event& event) {
    std::deque<guest_event>& waiting = queue.waiting;
    if (!waiting.empty() && waiting.back().type == GUEST_MOUSE_MOTION &&
        event.type == GUEST_MOUSE_MOTION)
        waiting.back() = event;
    else
        waiting.push_back(event);
    send_waiting(picture, queue);
}

bool send_waiting(guest_picture& picture, GuestQueue& queue) {
    while (!queue.waiting.empty() && guest_ring_push(&picture, &queue.waiting.front()))
        queue.waiting.pop_front();
    return queue.waiting.empty();
}

} // namespace screen_process

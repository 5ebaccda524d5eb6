/*
 * Feeds guest events into a ring through a deque that keeps what the ring refuses, and tracks
 * every key press beside it. A press is numbered and recorded first, its event is queued next, and
 * its place in the ring is filled in once the push succeeds; until the record is dropped, keys can
 * be added to it by number. New events go behind the waiting ones and only the front is pushed, so
 * none overtakes an older one.
 */
#include "platform/screen_process/guest_queue.h"

#include "platform/display/guest_ring.h"

#include <algorithm>

namespace screen_process {

namespace {

void add_waiting(GuestQueue& queue, const guest_event& event, std::uint32_t press) {
    std::deque<GuestQueue::Waiting>& waiting = queue.waiting;
    if (!waiting.empty() && waiting.back().event.type == GUEST_MOUSE_MOTION &&
        event.type == GUEST_MOUSE_MOTION)
        waiting.back().event = event;
    else
        waiting.push_back({event, press});
}

GuestPress* press_numbered(GuestQueue& queue, std::uint32_t number) {
    auto found = std::ranges::find(queue.presses, number, &GuestPress::number);
    return found == queue.presses.end() ? nullptr : &*found;
}

// The presses the library took are of no more use.
void forget_taken(const guest_picture& picture, GuestQueue& queue) {
    // Stopping at the first press without a place is enough: events enter the ring in order, so no
    // later press can be there either.
    while (!queue.presses.empty() && queue.presses.front().place &&
           guest_ring_taken(&picture, *queue.presses.front().place))
        queue.presses.pop_front();
}

} // namespace

void queue_guest_event(guest_picture& picture, GuestQueue& queue, const guest_event& event) {
    add_waiting(queue, event, 0);
    send_waiting(picture, queue);
}

std::uint32_t queue_guest_press(guest_picture& picture, GuestQueue& queue,
                                const guest_event& event) {
    // Zero marks an event that is no press, so the counter skips it on wrapping: after 4294967295
    // comes 1.
    if (++queue.last_press == 0) ++queue.last_press;
    // Recorded before send_waiting runs, which looks the press up by number to store its place.
    queue.presses.push_back({queue.last_press, std::nullopt, {}});
    add_waiting(queue, event, queue.last_press);
    send_waiting(picture, queue);
    return queue.last_press;
}

void give_press_keys(GuestQueue& queue, std::uint32_t number,
                     const std::vector<std::uint16_t>& keys) {
    if (GuestPress* press = press_numbered(queue, number))
        press->keys.insert(press->keys.end(), keys.begin(), keys.end());
}

bool send_waiting(guest_picture& picture, GuestQueue& queue) {
    std::uint32_t place = 0;
    while (!queue.waiting.empty() &&
           guest_ring_push_at(&picture, &queue.waiting.front().event, &place)) {
        if (GuestPress* press = press_numbered(queue, queue.waiting.front().press))
            press->place = place;
        queue.waiting.pop_front();
    }
    forget_taken(picture, queue);
    return queue.waiting.empty();
}

std::vector<std::uint16_t> untaken_keys(const guest_picture& picture, GuestQueue& queue) {
    forget_taken(picture, queue);
    std::vector<std::uint16_t> keys;
    for (const GuestPress& press : queue.presses)
        if (!press.place || !guest_ring_taken(&picture, *press.place))
            keys.insert(keys.end(), press.keys.begin(), press.keys.end());
    queue = GuestQueue{};
    return keys;
}

} // namespace screen_process

// Events and a ring for the tests of the guest picture's ring and of the
// screen's queue in front of it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/display/guest_ring.h"

namespace guest_ring_fixture {

inline guest_event key(std::uint16_t value) {
    return guest_key_event(GUEST_KEY_DOWN, value, 0);
}

inline guest_event motion(std::uint16_t x, std::uint16_t y) {
    guest_event event{};
    event.type = GUEST_MOUSE_MOTION;
    event.x = x;
    event.y = y;
    return event;
}

// A key event to push.
struct key_at {
    explicit key_at(std::uint16_t value) : event(key(value)) {}
    operator const guest_event*() const { return &event; }
    guest_event event;
};

// The library's side: the oldest event's key, taken; -1 when empty.
inline int take(guest_picture& picture) {
    const guest_event* next = guest_ring_next(&picture);
    if (!next) return -1;
    int value = next->key;
    guest_ring_drop(&picture);
    return value;
}

inline std::unique_ptr<guest_picture> ring_at(std::uint32_t count) {
    auto picture = std::make_unique<guest_picture>();
    picture->ring_head = picture->ring_tail = count;
    return picture;
}

} // namespace guest_ring_fixture

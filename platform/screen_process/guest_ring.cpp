#include "platform/screen_process/guest_ring.h"

#include <cstdint>

namespace screen_process {

bool push_guest_event(guest_picture& picture, const guest_event& event) {
    std::uint32_t head = __atomic_load_n(&picture.ring_head, __ATOMIC_RELAXED);
    std::uint32_t tail = __atomic_load_n(&picture.ring_tail, __ATOMIC_ACQUIRE);
    // The counts run on and wrap: their difference is the events waiting.
    if (head - tail >= GUEST_RING_SIZE) return false;
    picture.ring[head % GUEST_RING_SIZE] = event;
    __atomic_store_n(&picture.ring_head, head + 1, __ATOMIC_RELEASE);
    return true;
}

} // namespace screen_process

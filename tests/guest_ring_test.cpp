// The screen's end of the guest picture's event ring.
#include <gtest/gtest.h>

#include <memory>

#include "platform/screen_process/guest_ring.h"

namespace {

guest_event key(std::uint16_t value) {
    guest_event event{};
    event.type = GUEST_KEY_DOWN;
    event.key = value;
    return event;
}

TEST(GuestRing, AFullRingDropsTheNewEventAndTakesMoreOnceRead) {
    auto picture = std::make_unique<guest_picture>();
    // The counts just below their wrap: the ring runs on across it.
    picture->ring_head = picture->ring_tail = 0xFFFFFFF0u;
    for (std::uint16_t i = 0; i < GUEST_RING_SIZE; ++i)
        ASSERT_TRUE(screen_process::push_guest_event(*picture, key(i))) << i;
    EXPECT_FALSE(screen_process::push_guest_event(*picture, key(999)));
    EXPECT_EQ(picture->ring_head - picture->ring_tail, GUEST_RING_SIZE);
    // The oldest is where the tail points, the newest just before the head.
    EXPECT_EQ(picture->ring[picture->ring_tail % GUEST_RING_SIZE].key, 0);
    EXPECT_EQ(picture->ring[(picture->ring_head - 1) % GUEST_RING_SIZE].key, GUEST_RING_SIZE - 1);

    picture->ring_tail += 1; // the library read one
    ASSERT_TRUE(screen_process::push_guest_event(*picture, key(1000)));
    EXPECT_EQ(picture->ring[(picture->ring_head - 1) % GUEST_RING_SIZE].key, 1000);
    EXPECT_FALSE(screen_process::push_guest_event(*picture, key(1001)));
}

} // namespace

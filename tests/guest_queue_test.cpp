// The screen's queue in front of the guest picture's ring: what the ring
// cannot take yet waits in order, and the keys of the presses DOSBox never
// took come back.
#include "platform/screen_process/guest_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/guest_ring_fixture.h"

namespace {

using namespace guest_ring_fixture;

// The screen's queue: what the full ring cannot take waits in order and
// goes once room is made; motions waiting last are merged into the newest.
TEST(GuestQueue, TheScreensQueueKeepsWhatTheRingCannotTake) {
    auto picture = ring_at(0);
    screen_process::GuestQueue queue;
    for (std::uint16_t i = 0; i < GUEST_RING_SIZE; ++i)
        screen_process::queue_guest_event(*picture, queue, key(i));
    EXPECT_TRUE(queue.waiting.empty());
    screen_process::queue_guest_event(*picture, queue, key(1000));
    screen_process::queue_guest_event(*picture, queue, motion(1, 1));
    screen_process::queue_guest_event(*picture, queue, motion(2, 2));
    screen_process::queue_guest_event(*picture, queue, key(1001));
    screen_process::queue_guest_event(*picture, queue, motion(3, 3));
    ASSERT_EQ(queue.waiting.size(), 4u);
    EXPECT_EQ(queue.waiting[1].event.x, 2);

    EXPECT_EQ(take(*picture), 0);
    EXPECT_EQ(take(*picture), 1);
    EXPECT_FALSE(screen_process::send_waiting(*picture, queue));
    EXPECT_EQ(queue.waiting.size(), 2u);
    for (int expected = 2; expected < static_cast<int>(GUEST_RING_SIZE); ++expected)
        ASSERT_EQ(take(*picture), expected);
    EXPECT_TRUE(screen_process::send_waiting(*picture, queue));
    EXPECT_EQ(take(*picture), 1000);
    const guest_event* moved = guest_ring_next(picture.get());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->type, GUEST_MOUSE_MOTION);
    EXPECT_EQ(moved->x, 2);
    guest_ring_drop(picture.get());
    EXPECT_EQ(take(*picture), 1001);
    EXPECT_EQ(guest_ring_next(picture.get())->x, 3);
}

// The presses the library never took give back their keys, in the order
// pressed, whether they are in the ring or still waiting here; a taken
// press gives nothing, even when its keys came after it was taken; other
// events give nothing. Near the counts' wrap too.
TEST(GuestQueue, OnlyThePressesNeverTakenGiveBackTheirKeys) {
    for (std::uint32_t start : {0u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(start);
        auto picture = ring_at(start);
        screen_process::GuestQueue queue;
        // Places 0 and 1 of the ring: a motion and a press the library takes.
        screen_process::queue_guest_event(*picture, queue, motion(1, 1));
        std::uint32_t taken = screen_process::queue_guest_press(*picture, queue, key(1));
        ASSERT_EQ(take(*picture), 0) << "the motion";
        ASSERT_EQ(take(*picture), 1);
        screen_process::give_press_keys(queue, taken, {0x1265});
        // All the ring but its last place: releases; then a press left in it.
        for (std::uint16_t i = 2; i <= GUEST_RING_SIZE; ++i)
            screen_process::queue_guest_event(*picture, queue, guest_key_event(GUEST_KEY_UP, i, 0));
        std::uint32_t in_ring = screen_process::queue_guest_press(*picture, queue, key(2));
        std::uint32_t waiting = screen_process::queue_guest_press(*picture, queue, key(3));
        std::uint32_t silent = screen_process::queue_guest_press(*picture, queue, key(4));
        std::uint32_t two = screen_process::queue_guest_press(*picture, queue, key(5));
        ASSERT_EQ(queue.waiting.size(), 3u) << "the ring was to be full";
        screen_process::give_press_keys(queue, in_ring, {0x2D78});
        screen_process::give_press_keys(queue, waiting, {0x1C0D});
        screen_process::give_press_keys(queue, two, {0x1E61});
        screen_process::give_press_keys(queue, two, {0x3062});
        EXPECT_NE(silent, 0u);
        // Room for one more: the first waiting press goes into the ring.
        ASSERT_EQ(take(*picture), 2) << "the first release";
        EXPECT_FALSE(screen_process::send_waiting(*picture, queue));

        EXPECT_EQ(screen_process::untaken_keys(*picture, queue),
                  (std::vector<std::uint16_t>{0x2D78, 0x1C0D, 0x1E61, 0x3062}));
        EXPECT_TRUE(queue.waiting.empty());
        EXPECT_TRUE(queue.presses.empty());
    }
}

} // namespace

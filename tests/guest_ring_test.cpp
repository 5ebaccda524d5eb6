// The guest picture's event ring (guest_picture.h) as its writers and the
// library use it, and the screen's queue in front of it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/screen_process/guest_ring.h"

namespace {

guest_event key(std::uint16_t value) {
    return guest_key_event(GUEST_KEY_DOWN, value, 0);
}

guest_event motion(std::uint16_t x, std::uint16_t y) {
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
int take(guest_picture& picture) {
    const guest_event* next = guest_ring_next(&picture);
    if (!next) return -1;
    int value = next->key;
    guest_ring_drop(&picture);
    return value;
}

std::unique_ptr<guest_picture> ring_at(std::uint32_t count) {
    auto picture = std::make_unique<guest_picture>();
    picture->ring_head = picture->ring_tail = count;
    return picture;
}

// Pushing and taking near the counts' wrap and far from it: the ring takes
// GUEST_RING_SIZE events, the next push fails and raises the waiting flag,
// which the first drop after it reports (once) so the writer is woken.
TEST(GuestRing, FillsThenTellsTheReaderAWriterWaits) {
    for (std::uint32_t start : {0u, 0xFFFFFFF0u, 0x7FFFFF80u}) {
        SCOPED_TRACE(start);
        auto picture = ring_at(start);
        for (std::uint16_t i = 0; i < GUEST_RING_SIZE; ++i)
            ASSERT_TRUE(guest_ring_push(picture.get(), key_at(i))) << i;
        EXPECT_EQ(picture->ring_waiting, 0u);
        guest_event late = key(999);
        EXPECT_FALSE(guest_ring_push(picture.get(), &late));
        EXPECT_EQ(picture->ring_waiting, 1u);
        EXPECT_EQ(picture->ring_writing, 0u) << "the writers' lock was left held";

        const guest_event* oldest = guest_ring_next(picture.get());
        ASSERT_NE(oldest, nullptr);
        EXPECT_EQ(oldest->key, 0);
        EXPECT_TRUE(guest_ring_drop(picture.get())) << "the waiting writer was not reported";
        EXPECT_EQ(picture->ring_waiting, 0u);
        EXPECT_FALSE(guest_ring_drop(picture.get())) << "reported twice";

        EXPECT_TRUE(guest_ring_push(picture.get(), &late));
        for (int expected = 2; expected < static_cast<int>(GUEST_RING_SIZE); ++expected)
            ASSERT_EQ(take(*picture), expected);
        EXPECT_EQ(take(*picture), 999);
        EXPECT_EQ(take(*picture), -1);
        EXPECT_EQ(guest_ring_next(picture.get()), nullptr);
    }
}

// A writer waiting for room is woken by the drop and the wake, whether it
// was already asleep or came after the tail moved; with nobody making room
// its wait ends by its time limit, reported as such.
TEST(GuestRing, AWaitingWriterIsWokenWhenRoomIsMade) {
    auto picture = ring_at(0);
    for (std::uint16_t i = 0; i < GUEST_RING_SIZE; ++i)
        ASSERT_TRUE(guest_ring_push(picture.get(), key_at(i)));
    guest_event late = key(999);
    ASSERT_FALSE(guest_ring_push(picture.get(), &late));
    std::uint32_t tail = picture->ring_tail;
    EXPECT_FALSE(guest_ring_wait(picture.get(), tail, 20)) << "no room was made";

    std::atomic<int> woken{-1};
    std::thread writer([&] { woken = guest_ring_wait(picture.get(), tail, 60000); });
    if (guest_ring_drop(picture.get())) guest_ring_wake(picture.get());
    writer.join();
    EXPECT_EQ(woken, 1);
    EXPECT_TRUE(guest_ring_push(picture.get(), &late));
    // Waiting on a tail that has moved on returns at once.
    EXPECT_TRUE(guest_ring_wait(picture.get(), tail, 60000));
}

// A writer killed while it held the writers' lock stops no other for ever.
TEST(GuestRing, ALockLeftByADeadWriterIsTakenOver) {
    auto picture = ring_at(0);
    picture->ring_writing = 1;
    EXPECT_TRUE(guest_ring_push(picture.get(), key_at(7)));
    EXPECT_EQ(picture->ring_writing, 0u);
    EXPECT_EQ(take(*picture), 7);
}

// Two writers at once (the screen and the machine) lose nothing and keep
// each one's order: 20,000 events each through the 256 places.
TEST(GuestRing, TwoWritersAtOnceLoseNothing) {
    auto picture = ring_at(0xFFFFFF00u);
    constexpr int each = 20000;
    auto write = [&](std::uint16_t first) {
        for (int i = 0; i < each; ++i) {
            guest_event event = key(static_cast<std::uint16_t>(first + i % 10000));
            event.x = static_cast<std::uint16_t>(i / 10000);
            while (!guest_ring_push(picture.get(), &event)) std::this_thread::yield();
        }
    };
    std::thread a(write, 0), b(write, 20000);
    std::vector<int> next_of(2, 0);
    int taken = 0;
    while (taken < 2 * each) {
        const guest_event* event = guest_ring_next(picture.get());
        if (!event) continue;
        int writer = event->key >= 20000;
        int index = event->x * 10000 + event->key - writer * 20000;
        ASSERT_EQ(index, next_of[writer]) << "writer " << writer;
        ++next_of[writer];
        ++taken;
        guest_ring_drop(picture.get());
    }
    a.join();
    b.join();
    EXPECT_EQ(guest_ring_next(picture.get()), nullptr);
}

// The screen's queue: what the full ring cannot take waits in order and
// goes once room is made; motions waiting last are merged into the newest.
TEST(GuestRing, TheScreensQueueKeepsWhatTheRingCannotTake) {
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
TEST(GuestRing, OnlyThePressesNeverTakenGiveBackTheirKeys) {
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

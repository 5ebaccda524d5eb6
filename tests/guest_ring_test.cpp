// The guest picture's event ring, its quit flag and a frame read whole
// (display/guest_ring.h), as the writers and the library use them.
#include "platform/display/guest_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/guest_ring_fixture.h"

namespace {

using namespace guest_ring_fixture;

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

// The quit flag goes one way: asked, it stays asked.
TEST(GuestRing, QuitOnceAskedStaysAsked) {
    auto picture = ring_at(0);
    EXPECT_FALSE(guest_quit_asked(picture.get()));
    guest_ask_quit(picture.get());
    guest_ask_quit(picture.get());
    EXPECT_TRUE(guest_quit_asked(picture.get()));
}

// A frame is read whole only between two equal even counts: begun while the
// library wrote (odd), or with a frame written meanwhile (the count moved
// on by two), the copy is not a frame.
TEST(GuestRing, AFrameIsWholeOnlyWhenNoFrameWasWrittenMeanwhile) {
    struct Case {
        std::uint32_t at_begin, at_end;
        bool whole;
    };
    const Case cases[] = {
        {4, 4, true},  // nothing written
        {5, 5, false}, // the library was writing all along
        {5, 6, false}, // begun while it wrote, finished after
        {4, 5, false}, // a frame began during the copy
        {4, 6, false}, // a whole frame went by during the copy
        {0xFFFFFFFEu, 0xFFFFFFFEu, true},
    };
    for (const Case& c : cases) {
        auto picture = ring_at(0);
        picture->sequence = c.at_begin;
        std::uint32_t begun = guest_frame_begin(picture.get());
        picture->sequence = c.at_end;
        EXPECT_EQ(guest_frame_whole(picture.get(), begun) != 0, c.whole)
            << c.at_begin << " " << c.at_end;
    }
}

} // namespace

// The machine's clock when headless: virtual waits, the date and time they
// give, and the C library's sample random generator.
#include "platform/session/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos_calls.h"
#include "platform/session/machine.h"

namespace {

// The configuration and state are globals of the whole test program, so they are saved and put
// back around each test; otherwise headless mode or a moved clock would leak into other tests. The
// fresh State sets the virtual clock back to 0 ms, while the start date stays as the configuration
// has it.
class VirtualClock : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_config = machine::config;
        saved_state = machine::state;
        machine::config.headless = true;
        machine::state = machine::State{};
    }
    void TearDown() override {
        machine::config = saved_config;
        machine::state = saved_state;
    }
    machine::Config saved_config;
    machine::State saved_state;
};

TEST_F(VirtualClock, StartsAtTheMachineFilesDateInUtc) {
    struct dos::time now {};
    struct dos::date today {};
    dos::gettime(&now);
    dos::getdate(&today);
    EXPECT_EQ(today.da_year, 1996);
    EXPECT_EQ(today.da_mon, 3);
    EXPECT_EQ(today.da_day, 7);
    EXPECT_EQ(now.ti_hour, 9);
    EXPECT_EQ(now.ti_min, 5);
    EXPECT_EQ(now.ti_sec, 0);
    EXPECT_EQ(now.ti_hund, 0);
    // 9562 days from 1970-01-01 to 1996-03-07 (826156800 s), then 9 h 5 min
    // (32700 s).
    std::int64_t seconds = 0;
    // The seconds are both returned and stored through the pointer; a null pointer just skips the
    // store. 826189500 is 1996-03-07 09:05:00 UTC.
    EXPECT_EQ(dos::time(&seconds), 826189500);
    EXPECT_EQ(seconds, 826189500);
    EXPECT_EQ(dos::time(nullptr), 826189500);
}

// Both calls move one millisecond counter without really waiting: 1234 from delay plus 60 * 1000
// from sleep makes 61234.
TEST_F(VirtualClock, DelayAndSleepPassAtOnce) {
    dos::delay(1234);
    EXPECT_EQ(machine::clock_now_ms(), 1234);
    dos::sleep(60);
    EXPECT_EQ(machine::clock_now_ms(), 61234);
    struct dos::time now {};
    dos::gettime(&now);
    // 61.234 s after 09:05:00.00 is 09:06:01.23.
    EXPECT_EQ(now.ti_min, 6);
    EXPECT_EQ(now.ti_sec, 1);
    EXPECT_EQ(now.ti_hund, 23);
    // Whole seconds only: the remaining 234 ms are dropped.
    EXPECT_EQ(dos::time(nullptr), 826189500 + 61);
}

TEST_F(VirtualClock, AdvancesOnlyForward) {
    machine::clock_advance_to(500);
    // The argument is a point in time and not a step, so 200 after 500 changes nothing.
    machine::clock_advance_to(200);
    EXPECT_EQ(machine::clock_now_ms(), 500);
}

TEST_F(VirtualClock, RollsTheDateOverAtMidnight) {
    // The start is in Unix seconds, one second short of midnight, so the 1000 ms delay lands
    // exactly on the new year.
    machine::config.clock_start = 852076799; // 1996-12-31 23:59:59 UTC (1997-01-01 is 852076800)
    dos::delay(1000);
    struct dos::date today {};
    struct dos::time now {};
    dos::getdate(&today);
    dos::gettime(&now);
    EXPECT_EQ(today.da_year, 1997);
    EXPECT_EQ(today.da_mon, 1);
    EXPECT_EQ(today.da_day, 1);
    EXPECT_EQ(now.ti_hour, 0);
    EXPECT_EQ(now.ti_sec, 0);
}

TEST(Rand, FollowsTheSampleGeneratorOfTheCStandard) {
    // next = next * 1103515245 + 12345, taken modulo 2^32, gives
    // (next / 65536) % 32768: from seed 1, next is 1103527590, so 16838.
    dos::srand(1);
    // From seed 1 the state becomes 1103515245 + 12345 = 1103527590, and dividing by 65536 gives
    // 16838.
    EXPECT_EQ(dos::rand(), 16838);
    EXPECT_EQ(dos::rand(), 5758);
    EXPECT_EQ(dos::rand(), 10113);
    EXPECT_EQ(dos::rand(), 17515);
    // The generator worked out here in 64 bits, reduced to 32 as an
    // unsigned long of the time holds it, for two seeds and many steps.
    for (unsigned seed : {1u, 0xBEEFu}) {
        dos::srand(seed);
        std::uint64_t next = seed;
        for (int i = 0; i < 1000; ++i) {
            // Masking at each step loses nothing, because bits above 32 never affect the lower
            // ones in a product or sum.
            next = (next * 1103515245 + 12345) & 0xFFFFFFFF;
            ASSERT_EQ(dos::rand(), static_cast<int>(next / 65536 % 32768)) << "step " << i;
        }
    }
}

} // namespace

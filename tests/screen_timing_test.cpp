// The screen process's clock: the next show, the blink and the timers after
// the window closes or the session ends.
#include <gtest/gtest.h>

#include "platform/screen_process/timing.h"

namespace {

using namespace screen_process::timing;

TEST(ScreenTiming, TheNextShowWaitsOutTheFrameOrTheNextBlink) {
    struct Case {
        // As the rows use them, the four values are a picture pending, something blinking, the
        // time of the last show and the length of a frame in milliseconds.
        ShowClock clock;
        std::int64_t now;
        // Minus one means there is nothing to wait for, while zero means show now.
        long wait;
        // Due only with a picture pending whose frame is over. The blink rows give a wait but are
        // never due.
        bool due;
        const char* what;
    } cases[] = {
        {{true, false, 1000, 16}, 1005, 11, false, "the rest of the frame: 1000 + 16 - 1005"},
        {{true, false, 1000, 16}, 1016, 0, true, "the frame is over at 1016"},
        {{true, false, 1000, 16}, 1500, 0, true, "long over: no negative wait"},
        {{true, true, 1000, 16}, 1005, 11, false, "a pending picture goes before the blink"},
        {{false, false, 1000, 16}, 1005, -1, false, "nothing pending, nothing blinking"},
        // 1000 / 266 = 3: the next toggle is at 4 * 266 = 1064.
        {{false, true, 1000, 16}, 1000, 64, false, "the blink toggles at 1064"},
        {{false, true, 1000, 16}, 1064, 266, false, "on a toggle, the next is a period on"},
        {{false, true, 1000, 16}, 1063, 1, false, "a millisecond before the toggle"},
    };
    for (const Case& c : cases) {
        // With only the blink to wait for, the wait is 266 - now % 266, which runs from 1 to 266:
        // at 1000 it is 266 - 202 = 64. It never reaches 0, so on a toggle the full period is
        // given.
        EXPECT_EQ(ms_until_next_show(c.clock, c.now), c.wait) << c.what;
        EXPECT_EQ(frame_due(c.clock, c.now), c.due) << c.what;
    }
}

// A phase is on in the even periods, counted from 0. At 798 the cursor is in period 798 / 266 = 3
// and the characters in 798 / 532 = 1, so both are off; at 1064 the counts are 4 and 2, and the
// cycle starts over.
TEST(ScreenTiming, TheCharactersBlinkAtHalfTheCursorsRate) {
    struct Case {
        std::int64_t now;
        bool cursor_on, blink_on;
    } cases[] = {
        {0, true, true},     {265, true, true},  {266, false, true}, // cursor periods of 266
        {532, true, false},  {797, true, false},                     // character periods of 532
        {798, false, false}, {1064, true, true},
    };
    for (const Case& c : cases) {
        text_font::Phase phase = phase_at(c.now);
        EXPECT_EQ(phase.cursor_on, c.cursor_on) << "at " << c.now;
        EXPECT_EQ(phase.blink_on, c.blink_on) << "at " << c.now;
    }
    // Different times count as the same phase while neither flag has changed; from 265 to 266 the
    // cursor's does.
    EXPECT_TRUE(same_phase(phase_at(0), phase_at(265)));
    EXPECT_FALSE(same_phase(phase_at(265), phase_at(266)));
}

TEST(ScreenTiming, AClosedWindowWakesTheProgramsOnceAfterTheGrace) {
    constexpr std::int64_t grace = 2000;
    struct Case {
        // In the rows' order: window closed, when it closed, programs already woken, farewell
        // running, when it ends, and the grace.
        Timers timers;
        std::int64_t now;
        TimerAction action;
        // Minus one when no timer is running, and also when an action is given, as there is then
        // nothing left to wait for.
        long wait;
        const char* what;
    } cases[] = {
        {{false, 0, false, false, 0, grace}, 5000, TimerAction::none, -1, "open: no timer"},
        {{true, 5000, false, false, 0, grace},
         5500,
         TimerAction::none,
         1500,
         "closed at 5000: the grace ends at 7000"},
        {{true, 5000, false, false, 0, grace}, 6999, TimerAction::none, 1, "a millisecond left"},
        {{true, 5000, false, false, 0, grace},
         7000,
         TimerAction::wake_again,
         -1,
         "the grace is over"},
        {{true, 5000, true, false, 0, grace}, 9000, TimerAction::none, -1, "woken once only"},
        {{false, 0, false, true, 3000, grace},
         2900,
         TimerAction::none,
         100,
         "the farewell ends at 3000"},
        {{false, 0, false, true, 3000, grace},
         3000,
         TimerAction::end_now,
         -1,
         "the farewell is over"},
        {{true, 2000, false, true, 3000, grace},
         2900,
         TimerAction::none,
         100,
         "the farewell's end goes before the grace"},
    };
    for (const Case& c : cases) {
        // The timers are const here, so next_timer can't note that it asked for the wake. The
        // caller has to set the third value, as the "woken once only" row does, or the wake would
        // be asked for again at the next call.
        TimerStep step = next_timer(c.timers, c.now);
        EXPECT_EQ(step.action, c.action) << c.what;
        EXPECT_EQ(step.wait_ms, c.wait) << c.what;
    }
}

// A plain minimum would be wrong: of -1 and 5 it would pick -1 and lose the wait of 5. Zero is a
// real wait and wins over 5.
TEST(ScreenTiming, TheSoonerWaitWhereMinusOneIsNone) {
    EXPECT_EQ(sooner(-1, -1), -1);
    EXPECT_EQ(sooner(-1, 5), 5);
    EXPECT_EQ(sooner(7, -1), 7);
    EXPECT_EQ(sooner(7, 5), 5);
    EXPECT_EQ(sooner(0, 5), 0);
}

} // namespace

/*
 * Turns a clock reading and a small state struct into a wait in milliseconds or a decision,
 * keeping nothing between calls. A wait of -1 means none is due, which is why overdue times must
 * not come out negative.
 */
#include "platform/screen_process/timing.h"

#include <algorithm>

namespace screen_process::timing {

text_font::Phase phase_at(std::int64_t now) {
    return {(now / cursor_blink_ms) % 2 == 0, (now / character_blink_ms) % 2 == 0};
}

bool same_phase(text_font::Phase a, text_font::Phase b) {
    return a.cursor_on == b.cursor_on && a.blink_on == b.blink_on;
}

long ms_until_next_show(const ShowClock& clock, std::int64_t now) {
    // With the last present at 100 and a 16 ms frame, now = 130 gives 0, not -14.
    if (clock.pending)
        return static_cast<long>(
            std::max<std::int64_t>(0, clock.last_present_ms + clock.frame_ms - now));
    if (!clock.blinking) return -1;
    // Every blink toggle falls on a cursor period's edge.
    std::int64_t next_toggle = (now / cursor_blink_ms + 1) * cursor_blink_ms;
    // At 300 the next edge is 532, a wait of 232; exactly on an edge it is a full 266.
    return static_cast<long>(next_toggle - now);
}

bool frame_due(const ShowClock& clock, std::int64_t now) {
    return clock.pending && now - clock.last_present_ms >= clock.frame_ms;
}

TimerStep next_timer(const Timers& timers, std::int64_t now) {
    if (timers.ending) {
        if (now >= timers.end_at_ms) return {TimerAction::end_now, -1};
        return {TimerAction::none, static_cast<long>(timers.end_at_ms - now)};
    }
    // Once the second wake is marked sent, wake_again is not returned again.
    if (!timers.closed || timers.second_wake_sent) return {TimerAction::none, -1};
    std::int64_t due = timers.closed_at_ms + timers.quit_grace_ms;
    if (now < due) return {TimerAction::none, static_cast<long>(due - now)};
    return {TimerAction::wake_again, -1};
}

long sooner(long a, long b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

} // namespace screen_process::timing

// The screen process's clock arithmetic: when the next picture or blink is
// shown, and the timers after the window closes or the session ends. Pure
// functions of the state and the time (CLOCK_MONOTONIC milliseconds), so the
// event loop only reads the clock and acts on what they say.
#pragma once

#include <cstdint>

#include "platform/display/text_font.h"

namespace screen_process::timing {

// The cursor blinks about four times a second (16 frames at 60 Hz);
// blinking characters at half that rate.
inline constexpr std::int64_t cursor_blink_ms = 266;
inline constexpr std::int64_t character_blink_ms = 2 * cursor_blink_ms;

// The blink phase at a moment: the cursor on in even cursor periods, blinking
// characters shown in even character periods.
text_font::Phase phase_at(std::int64_t now);
bool same_phase(text_font::Phase a, text_font::Phase b);

struct ShowClock {
    bool pending;                 // something on view differs from the window
    bool blinking;                // a text screen is on view in an open window
    std::int64_t last_present_ms; // the last present that showed a change
    std::int64_t frame_ms;        // one frame of the display
};

// Milliseconds to wait before the next present (at most one a frame) or
// blink; -1: none is due.
long ms_until_next_show(const ShowClock& clock, std::int64_t now);
// A pending picture may be presented now.
bool frame_due(const ShowClock& clock, std::int64_t now);

struct Timers {
    bool closed;                // the user closed the window
    std::int64_t closed_at_ms;  // when
    bool second_wake_sent;      // the programs were woken again after the grace
    bool ending;                // the last text screen is showing
    std::int64_t end_at_ms;     // until then
    std::int64_t quit_grace_ms; // closed this long, what still runs must end
};

enum class TimerAction { none, end_now, wake_again };

struct TimerStep {
    TimerAction action;
    long wait_ms; // until the next timer; -1: none is set
};

// The farewell ends at its time; a closed window wakes the programs once
// more when the grace is over, so one waiting on a key sees it is overdue.
TimerStep next_timer(const Timers& timers, std::int64_t now);

// The sooner of two waits, where -1 is none.
long sooner(long a, long b);

} // namespace screen_process::timing

// The machine's clock. In a window it is the host's; headless it is virtual:
// waits pass at once and the date is the machine file's, in UTC.
#include "platform/session/clock.h"

#include <sys/prctl.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/dos_calls.h"
#include "platform/session/machine.h"

namespace {

using machine::config;
using machine::state;

std::uint32_t rand_next = 1;

bool activity = true; // nothing was polled yet // the ISO C sample generator's state

// A real wait; the screen process keeps the window live meanwhile. The
// kernel's default timer slack (50 us) would stretch the screen saver's 1 ms
// pauses by a twentieth: a delay asks to wake on time.
void real_wait(unsigned milliseconds) {
    static const bool exact_timers = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)exact_timers;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void wait_for(std::int64_t milliseconds) {
    if (config.headless)
        machine::clock_advance_to(state.clock_ms + milliseconds);
    else
        real_wait(static_cast<unsigned>(milliseconds));
    machine::note_activity();
}

// The broken-down time of the machine's clock, and its hundredths.
std::tm now_fields(int& hundredths) {
    std::tm fields{};
    if (config.headless) {
        std::time_t seconds = config.clock_start + state.clock_ms / 1000;
        gmtime_r(&seconds, &fields);
        hundredths = static_cast<int>(state.clock_ms % 1000 / 10);
    } else {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        localtime_r(&now.tv_sec, &fields);
        hundredths = static_cast<int>(now.tv_nsec / 10000000);
    }
    return fields;
}

} // namespace

namespace machine {

std::int64_t clock_now_ms() {
    if (config.headless) return state.clock_ms;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void clock_advance_to(std::int64_t ms) {
    if (ms > state.clock_ms) state.clock_ms = ms;
}

void note_activity() {
    activity = true;
}

bool take_activity() {
    return std::exchange(activity, false);
}

} // namespace machine

namespace dos {

void delay(unsigned milliseconds) {
    wait_for(milliseconds);
}

void sleep(unsigned seconds) {
    wait_for(std::int64_t{seconds} * 1000);
}

std::int64_t time(std::int64_t* result) {
    std::int64_t seconds =
        config.headless ? config.clock_start + state.clock_ms / 1000 : std::time(nullptr);
    if (result) *result = seconds;
    return seconds;
}

void gettime(struct time* now) {
    int hundredths = 0;
    std::tm fields = now_fields(hundredths);
    now->ti_hour = static_cast<unsigned char>(fields.tm_hour);
    now->ti_min = static_cast<unsigned char>(fields.tm_min);
    now->ti_sec = static_cast<unsigned char>(fields.tm_sec);
    now->ti_hund = static_cast<unsigned char>(hundredths);
}

void getdate(struct date* today) {
    int hundredths = 0;
    std::tm fields = now_fields(hundredths);
    today->da_year = fields.tm_year + 1900;
    today->da_mon = static_cast<char>(fields.tm_mon + 1);
    today->da_day = static_cast<char>(fields.tm_mday);
}

int rand() {
    rand_next = rand_next * 1103515245u + 12345u;
    return static_cast<int>(rand_next / 65536 % 32768);
}

void srand(unsigned seed) {
    rand_next = seed;
}

} // namespace dos

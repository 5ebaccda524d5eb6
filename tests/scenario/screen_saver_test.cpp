// The s key: the first figure worked out from the virtual clock's seed, and
// the keys around the saver.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <utility>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;

// The ISO C sample generator, as the machine's rand.
struct IsoRand {
    std::uint32_t next;
    int operator()() {
        next = next * 1103515245u + 12345u;
        return int(next / 65536 % 32768);
    }
};

struct FirstFigure {
    int kind, x, y, colour;
    float r;
};

// The saver seeds with the low 16 bits of time(); the virtual clock has run
// only the 200 ms of the graphics start by then, so time() is the clock start.
FirstFigure first_figure(const char* clock) {
    std::tm fields{};
    strptime(clock, "%Y-%m-%d %H:%M:%S", &fields);
    IsoRand rand{std::uint32_t(timegm(&fields) & 0xFFFF)};
    FirstFigure f;
    f.kind = rand() % 3;
    f.x = rand() % 640;
    f.y = rand() % 350;
    f.colour = rand() % 7 + 1;
    if (f.colour == 6) f.colour = 1;
    f.r = float(rand() % 30 + 10);
    return f;
}

// What the first drawing call sets: a diamond's first line runs straight up
// from the centre to y - r (truncated); a cross or star starts with an arc
// of radii 0, the centre alone.
std::set<std::pair<int, int>> first_pixels(const FirstFigure& f) {
    std::set<std::pair<int, int>> pixels{{f.x, f.y}};
    if (f.kind == 0)
        for (int y = int(f.y - double(f.r)); y <= f.y; ++y) pixels.insert({f.x, y});
    return pixels;
}

TEST(ScreenSaver, FirstFigureFromTheSeedAndTheKeysAroundIt) {
    struct Case {
        const char* clock;
        const char* keys;
    } cases[] = {
        // 09:05:11 gives a diamond at (354, 183), colour 4, r 11; 09:05:00 a
        // star at (357, 200), colour 3.
        {"1996-03-07 09:05:11", "s snap a.png Down snap c.png"},
        {"1996-03-07 09:05:00", "s snap a.png Down snap c.png"},
        // Typed ahead with s: the saver drops it and goes on.
        {"1996-03-07 09:05:11", "[ s Down ] snap a.png Down snap c.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + ": " + c.keys);
        scenario::Machine m;
        ready_machine(m, text, bar);
        m.set("headless", std::string("clock = ") + c.clock);
        m.keys(std::string("snap before.png ") + c.keys);
        ASSERT_EQ(start(m).exit_code, key_script_ended);
        FirstFigure f = first_figure(c.clock);
        auto expected = first_pixels(f);
        scenario::Snap before = m.snap("before.png"), a = m.snap("a.png");
        for (auto [x, y] : expected) EXPECT_EQ(a.at(x, y), f.colour) << x << "," << y;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != before.at(x, y)) {
                    EXPECT_TRUE(expected.count({x, y})) << "stray pixel " << x << "," << y;
                }
        // The Down that ended the saver was dropped: the clean browser again,
        // the highlight on the first entry.
        EXPECT_EQ(same_picture(before, m.snap("c.png")), "");
    }
}

int visual_pages_shown(const std::string& trace) {
    int count = 0;
    for (std::size_t at = 0; (at = trace.find("setvisualpage", at)) != std::string::npos; ++at)
        ++count;
    return count;
}

TEST(ScreenSaver, RedrawsTheBrowserOnlyAfterALongRun) {
    // The start shows one page and the main loop one after the saver. The
    // default clock's seed starts with stars: at most 45 angles x 20 arcs x
    // 1 ms in the first pass, 1.75 s with the smaller two, so 1001 of them
    // end well inside 3000 virtual seconds; in 1 s not even 100 fit.
    struct Case {
        const char* wait;
        bool periodic_redraw;
    } cases[] = {{"1000", false}, {"3000000", true}};
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m, text, bar);
        m.keys(std::string("s wait ") + c.wait + " Down");
        ASSERT_EQ(start(m).exit_code, key_script_ended) << c.wait;
        int shown = visual_pages_shown(m.trace());
        if (c.periodic_redraw) {
            EXPECT_GE(shown, 3) << c.wait;
        } else {
            EXPECT_EQ(shown, 2) << c.wait;
        }
    }
}

} // namespace

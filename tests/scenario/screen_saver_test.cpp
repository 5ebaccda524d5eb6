// The s key: the first figure worked out from the virtual clock's seed, and
// the keys around the saver.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;

enum FigureKind { diamond, cross, star };

// The first figure the saver draws, in the colour it draws it.
struct FirstFigure {
    FigureKind kind;
    int x, y, colour, r;
};

// What the first drawing call sets: a diamond's first line runs straight up
// from the centre to y - r; a cross or star starts with an arc of radii 0,
// the centre alone.
std::set<std::pair<int, int>> first_pixels(const FirstFigure& f) {
    std::set<std::pair<int, int>> pixels{{f.x, f.y}};
    if (f.kind == diamond)
        for (int y = f.y - f.r; y <= f.y; ++y) pixels.insert({f.x, y});
    return pixels;
}

TEST(ScreenSaver, FirstFigureFromTheSeedAndTheKeysAroundIt) {
    // The saver seeds with the low 16 bits of time(); the virtual clock has
    // run only the 200 ms of the graphics start by then, so time() is the
    // clock start. rand steps s = s * 1103515245 + 12345 (mod 2^32) and gives
    // s / 65536 % 32768; the first five give the kind (% 3), x (% 640),
    // y (% 350), colour (% 7 + 1, 6 drawn as 1) and r (% 30 + 10):
    //   09:05:11 = 826189511 = 0x313EA6C7, seed 0xA6C7 = 42695:
    //     s 3087127796 -> 14337 % 3 = 0, a diamond; s 2422354973 -> 4194,
    //     x 354; s 287258258 -> 4383, y 183; s 332851299 -> 5078, colour
    //     3 + 1 = 4; s 3437317216 -> 19681, r 1 + 10 = 11.
    //   09:05:00 = 826189500, seed 0xA6BC = 42684:
    //     s 3833361989 -> 25724 % 3 = 2, a star; s 862294426 -> 13157, x 357;
    //     s 2344098507 -> 3000, y 200; s 3650056872 -> 22927, colour 2 + 1 = 3.
    //   09:05:46 = 826189546, seed 0xA6EA = 42730:
    //     s 3055455707 -> 13854 % 3 = 0, a diamond; s 748507256 -> 11421,
    //     x 541; s 2723152721 -> 8784, y 34; s 2663008182 -> 7866, colour
    //     5 + 1 = 6, drawn as 1; s 65940663 -> 1006, r 16 + 10 = 26.
    struct Case {
        const char* clock;
        const char* keys;
        FirstFigure figure;
    } cases[] = {
        {"1996-03-07 09:05:11", "s snap a.png Down snap c.png", {diamond, 354, 183, 4, 11}},
        {"1996-03-07 09:05:00", "s snap a.png Down snap c.png", {star, 357, 200, 3, 27}},
        {"1996-03-07 09:05:46", "s snap a.png Down snap c.png", {diamond, 541, 34, 1, 26}},
        // Typed ahead with s: the saver drops it and goes on.
        {"1996-03-07 09:05:11",
         "[ s Down ] snap a.png Down snap c.png",
         {diamond, 354, 183, 4, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + ": " + c.keys);
        scenario::Machine m;
        ready_machine(m, text, bar);
        m.set("headless", std::string("clock = ") + c.clock);
        m.keys(std::string("snap before.png ") + c.keys);
        ASSERT_EQ(start(m).exit_code, key_script_ended);
        const FirstFigure& f = c.figure;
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

TEST(ScreenSaver, RedrawsTheBrowserAfterEvery1001Figures) {
    // The start shows one page, each redraw one and the main loop one after
    // the saver. Time passes only in the pauses. The default clock's seed,
    // 42684, starts with stars (25724 % 3 = 2). A star has 45 spokes (angles
    // 359 down to 7 by 8) of one 1 ms arc per radius 0, 2, 4 ... below r, for
    // r = r0, r0 / 1.7 and r0 / 1.7 / 4: 45 * (ceil(r0 / 2) + ceil(r0 / 3.4)
    // + ceil(r0 / 13.6)) ms, r0 the fourth rand of each figure % 30 + 10.
    // Summed with python3 over the seed's figures: the 1000th ends at
    // 1022625 ms, the 1001st at 1023840, when the redraw and its 1 s sleep
    // follow. Down at 1023200 falls inside the 1001st figure, at 1024300 in
    // the sleep. The next rounds (diamonds, 14 ms a line; crosses, 3 ms an
    // arc) end at 2069352 and 2340028 ms, the stars after at 3371303.
    struct Case {
        const char* wait;
        std::size_t pages_shown;
    } cases[] = {{"1000", 2}, {"1023200", 2}, {"1024300", 3}, {"3000000", 5}};
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m, text, bar);
        m.keys(std::string("s wait ") + c.wait + " Down");
        ASSERT_EQ(start(m).exit_code, key_script_ended) << c.wait;
        EXPECT_EQ(shown_pages(m.trace()).size(), c.pages_shown) << c.wait;
    }
}

} // namespace

// The window's scale and the picture's bars.
#include <gtest/gtest.h>

#include "platform/screen_process/geometry.h"

namespace {

using screen_process::Frame;
using screen_process::Rect;
using screen_process::Size;

// The two logical sizes the cases use: the same 640 columns, with 350 rows as they are or 480 when
// shown at 4:3. The tests feed them to whole_scale, which picks a window size, and to letterbox,
// which places the picture in a window of some given size.
constexpr Size four_three{640, 480}, square{640, 350};

// The frame's first and third numbers add to the height, the second and fourth to the width. At
// 1921 columns, 3 * 640 + 2 = 1922 is one too many, so the scale drops to 2.
TEST(ScreenGeometry, TheLargestWholeScaleThatFitsWithTheFrame) {
    struct Case {
        Size usable;
        Frame frame;
        Size logical;
        int scale;
    } cases[] = {
        {{1280, 990}, {}, four_three, 2},            // 960 <= 990
        {{1280, 990}, {32, 2, 4, 2}, four_three, 1}, // 960 + 36 > 990
        {{1920, 1080}, {}, square, 3},               // 1050 <= 1080, 1920 = 3 * 640
        {{1920, 1080}, {30, 0, 4, 0}, square, 2},    // 1050 + 34 > 1080
        {{1922, 1080}, {0, 1, 0, 1}, square, 3},     // 1920 + 2 fits exactly
        {{1921, 1080}, {0, 1, 0, 1}, square, 2},
        {{600, 400}, {20, 2, 2, 2}, four_three, 1}, // never below 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen_process::whole_scale(c.usable, c.frame, c.logical), c.scale)
            << c.usable.width << "x" << c.usable.height << " frame top " << c.frame.top;
}

// The side that runs out first sets the size and the other is rounded down, so the picture never
// exceeds the window. An odd pixel left over goes to the right: 1001 - 666 = 335 gives 167 on the
// left and 168 on the right.
TEST(ScreenGeometry, LetterboxKeepsTheShapeCentred) {
    struct Case {
        Size window, logical;
        Rect picture;
    } cases[] = {
        {{640, 480}, four_three, {0, 0, 640, 480}},
        // 1024 * 350 / 640 = 560 rows; (768 - 560) / 2 = 104 above.
        {{1024, 768}, square, {0, 104, 1024, 560}},
        // 500 * 640 / 480 = 666.7: 666 columns; (1001 - 666) / 2 = 167.
        {{1001, 500}, four_three, {167, 0, 666, 500}},
        // 641 * 350 / 640 = 350.5: 350 rows; (1000 - 350) / 2 = 325.
        {{641, 1000}, square, {0, 325, 641, 350}},
        // 1366 wide at 768 rows of 4:3: 1024 columns, 171 left.
        {{1366, 768}, four_three, {171, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        Rect got = screen_process::letterbox(c.window, c.logical);
        // Compared as vectors so that a failure prints all four numbers.
        EXPECT_EQ(std::vector<int>({got.x, got.y, got.width, got.height}),
                  std::vector<int>({c.picture.x, c.picture.y, c.picture.width, c.picture.height}))
            << c.window.width << "x" << c.window.height;
    }
}

TEST(ScreenGeometry, APointOverTheBoxIsAPixelOfThePicture) {
    using screen_process::Point;
    // 320x200 shown over 560x350 from column 40 (its own shape in the
    // square window): 1.75 window pixels a picture pixel.
    constexpr Rect box{40, 0, 560, 350};
    constexpr Size picture{320, 200};
    struct Case {
        Point window;
        std::optional<Point> pixel;
    } cases[] = {
        {{40, 0}, Point{0, 0}}, // the first pixel's first point
        {{41, 1}, Point{0, 0}}, // 1 * 320 / 560 = 0.57: still the first
        {{42, 2}, Point{1, 1}}, // 2 * 320 / 560 = 1.14
        {{320, 175}, Point{160, 100}}, {{599, 349}, Point{319, 199}}, // the last point of the box
        {{39, 100}, std::nullopt},                                    // the left bar
        {{600, 100}, std::nullopt},                                   // the right bar
        {{100, 350}, std::nullopt},                                   // below
        {{100, -1}, std::nullopt},                                    // above
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen_process::picture_point(box, picture, c.window), c.pixel)
            << c.window.x << "," << c.window.y;
    // A box larger than the picture in one direction, smaller in the other.
    EXPECT_EQ(screen_process::picture_point({0, 10, 100, 40}, {50, 80}, {99, 49}), (Point{49, 78}));
    EXPECT_EQ(screen_process::picture_point({0, 0, 100, 40}, {}, {5, 5}), std::nullopt);
}

} // namespace

// Nearest-pixel scaling of the part of a picture that changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/screen_process/scaling.h"

namespace {

using screen_process::Pixels;
using screen_process::Rect;
using screen_process::Size;

// Compares all four fields, so an empty result must equal the default Rect and not merely have no
// width or no height.
bool same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Window column w of the box shows picture column w * picture width / box width, rounded down, and
// rows go the same way. The expected part is the set of window pixels for which this lands in the
// changed part. In the 1.75 row, column 6 gives 6 * 320 / 560 = 3 and column 7 gives 4, so picture
// column 3 shows in one window column, at 40 + 6 = 46.
TEST(ScreenScaling, TheWindowsPartOfAChangedPartIsTheOneItsPixelsShowIn) {
    struct Case {
        const char* name;
        Rect box;
        Size picture;
        // The changed part counts in picture pixels, the shown one in window pixels with the box's
        // offset added.
        Rect part, shown;
    } cases[] = {
        {"twice", {0, 0, 640, 400}, {320, 200}, {10, 20, 5, 1}, {20, 40, 10, 2}},
        {"twice, in a box at 40, 3", {40, 3, 640, 400}, {320, 200}, {0, 0, 1, 1}, {40, 3, 2, 2}},
        // 200 rows over 480: window row y shows picture row y * 200 / 480,
        // so rows 0-2 show row 0, 3-4 row 1 and 5-7 row 2: 2.4 rows a row.
        {"4:3 rows, the first", {0, 0, 640, 480}, {320, 200}, {0, 0, 320, 1}, {0, 0, 640, 3}},
        {"4:3 rows, the second", {0, 0, 640, 480}, {320, 200}, {0, 1, 320, 1}, {0, 3, 640, 2}},
        {"4:3 rows, the last", {0, 0, 640, 480}, {320, 200}, {0, 199, 320, 1}, {0, 478, 640, 2}},
        // 1.75 times: columns 0-1 show column 0, 2-3 column 1, 4-5 column 2,
        // 6 column 3 (6 * 4 / 7 = 3).
        {"1.75 times", {40, 0, 560, 350}, {320, 200}, {3, 0, 1, 1}, {46, 0, 1, 2}},
        {"the whole picture", {40, 0, 560, 350}, {320, 200}, {0, 0, 320, 200}, {40, 0, 560, 350}},
        {"clipped to the picture",
         {0, 0, 640, 400},
         {320, 200},
         {310, 190, 50, 50},
         {620, 380, 20, 20}},
        // Shrunk: a picture column no window column shows changes nothing.
        {"half, a column not shown", {0, 0, 160, 100}, {320, 200}, {1, 1, 1, 1}, {}},
        {"half, a column shown", {0, 0, 160, 100}, {320, 200}, {2, 2, 1, 1}, {1, 1, 1, 1}},
        {"empty", {0, 0, 640, 400}, {320, 200}, {5, 5, 0, 3}, {}},
    };
    for (const Case& c : cases) {
        Rect shown = screen_process::scaled_part(c.box, c.picture, c.part);
        EXPECT_TRUE(same(shown, c.shown)) << c.name << ": " << shown.x << "," << shown.y << " "
                                          << shown.width << "x" << shown.height;
    }
}

// A picture of distinct pixels, a target of the window's size.
struct Fixture {
    Size picture;
    std::vector<std::uint32_t> pixels;
    explicit Fixture(Size size) : picture(size), pixels(size.width * size.height) {
        // Numbering from 1 makes the pixels distinct. The largest picture here has 64000 of them,
        // which fits in the low 16 bits and leaves bits 16 to 23 clear for the test below to flip.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (i + 1);
    }
    // The view points into the vector, so it holds only while the fixture lives and the vector
    // keeps its size. The second value is the length of a row in bytes, four to a pixel.
    Pixels from() { return {pixels.data(), picture.width * 4, picture}; }
};

// Scaling a changed part over the old picture's scaled pixels gives what
// scaling the whole new picture gives, and writes nothing outside the part.
TEST(ScreenScaling, APartScaledOverTheOldPictureMatchesTheWholeNewOneScaled) {
    struct Case {
        const char* name;
        Size picture, window;
        Rect box, part;
    } cases[] = {
        {"twice", {8, 5}, {16, 10}, {0, 0, 16, 10}, {2, 1, 3, 2}},
        {"three times", {4, 3}, {12, 9}, {0, 0, 12, 9}, {1, 0, 2, 3}},
        {"four times in bars", {4, 3}, {20, 12}, {2, 0, 16, 12}, {3, 2, 1, 1}},
        {"five times", {3, 2}, {15, 10}, {0, 0, 15, 10}, {0, 1, 3, 1}},
        {"4:3 of 320x200 at 640x480", {320, 200}, {640, 480}, {0, 0, 640, 480}, {100, 50, 20, 7}},
        {"1.75 times in bars", {8, 4}, {20, 7}, {3, 0, 14, 7}, {1, 1, 5, 2}},
        {"the last row and column", {7, 5}, {17, 13}, {1, 1, 15, 11}, {6, 4, 1, 1}},
        {"a box past the window", {8, 4}, {10, 6}, {-3, -1, 16, 8}, {0, 0, 8, 4}},
    };
    // No picture pixel can equal this: bits 16 to 23 are 0x12 here, 0x00 in the old picture and
    // 0xFF in the changed pixels. A bar painted over therefore always shows.
    constexpr std::uint32_t bar = 0xFF123456u;
    for (const Case& c : cases) {
        Fixture old(c.picture), changed(c.picture);
        // Flipping bits makes sure that the pixels of the part differ from the old ones, while the
        // rest of both pictures stays equal.
        for (int y = c.part.y; y < c.part.y + c.part.height; ++y)
            for (int x = c.part.x; x < c.part.x + c.part.width; ++x)
                changed.pixels[y * c.picture.width + x] ^= 0x00FF0000u;
        Rect all{0, 0, c.picture.width, c.picture.height};
        // The second vector copies the first, so both windows start as bars throughout and differ
        // later only by what the scaling writes.
        std::vector<std::uint32_t> window(c.window.width * c.window.height, bar), expected = window;
        Pixels to{window.data(), c.window.width * 4, c.window};
        Pixels whole{expected.data(), c.window.width * 4, c.window};
        // The old picture must go in first, as it covers the whole box and would wipe out the
        // part. If the part is then scaled one column short, old pixels remain at its edge and the
        // comparison fails. The box that starts at -3, -1 and runs past the window also needs its
        // writes clipped to the buffer.
        screen_process::scale_part(old.from(), all, c.box, to);
        screen_process::scale_part(changed.from(), c.part, c.box, to);
        screen_process::scale_part(changed.from(), all, c.box, whole);
        EXPECT_EQ(window, expected) << c.name;
    }
}

TEST(ScreenScaling, OnlyThePartsPlaceIsWritten) {
    Fixture picture({8, 5});
    // Zero means untouched, since the fixture's pixels carry 0xFF in their top byte.
    std::vector<std::uint32_t> window(16 * 10, 0);
    screen_process::scale_part(picture.from(), {2, 1, 3, 2}, {0, 0, 16, 10},
                               {window.data(), 16 * 4, {16, 10}});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 4 && x < 10 && y >= 2 && y < 6; // the part twice as large
            // Halving undoes the doubling: window point 5, 3 shows picture point 2, 1, which is
            // index 1 * 8 + 2 = 10 and holds 0xFF00000B.
            std::uint32_t want = inside ? picture.pixels[(y / 2) * 8 + x / 2] : 0;
            EXPECT_EQ(window[y * 16 + x], want) << x << "," << y;
        }
}

} // namespace

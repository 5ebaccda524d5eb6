// The drawing primitives, pixel by pixel, on a framebuffer started without a
// display. Each case draws on a cleared page and compares the exact set of
// pixels set.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/gfx.h"
#include "platform/gfx/internal.h"
#include "platform/gfx/view.h"

namespace {

using Pixel = std::pair<int, int>; // x, y
using Pixels = std::vector<Pixel>;

gfx::internal::DriverData real_driver() {
    gfx::internal::DriverData driver;
    EXPECT_EQ(gfx::internal::read_driver_file(ROAMER_DIR "/EGAVGA.BGI", driver), gfx::grOk);
    return driver;
}

// The pixels of a page that are not 0, in row order.
Pixels set_pixels(int page = 0) {
    Pixels found;
    const std::uint8_t* pixels = gfx::page_pixels(page);
    for (int y = 0; y < gfx::screen_height; ++y)
        for (int x = 0; x < gfx::screen_width; ++x)
            if (pixels[y * gfx::screen_width + x] != 0) found.emplace_back(x, y);
    return found;
}

Pixels sorted(Pixels pixels) {
    std::sort(pixels.begin(), pixels.end(), [](Pixel a, Pixel b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    return pixels;
}

// Every pixel of a rectangle, edges included.
Pixels block(int left, int top, int right, int bottom) {
    Pixels pixels;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) pixels.emplace_back(x, y);
    return pixels;
}

class GfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static const gfx::internal::DriverData driver = real_driver();
        gfx::internal::start_framebuffer(driver);
        gfx::internal::drawing.active_page = 0;
        gfx::setvisualpage(0);
    }
};

// ---- bar and rectangle ----

struct BoxCase {
    int left, top, right, bottom;
    Pixels expected;
};

TEST_F(GfxTest, BarFillsEdgesIncludedAndClips) {
    const BoxCase cases[] = {
        {10, 20, 12, 21, block(10, 20, 12, 21)},
        {12, 21, 10, 20, block(10, 20, 12, 21)}, // corners swapped
        {5, 5, 5, 5, {{5, 5}}},
        {-5, -5, 2, 1, block(0, 0, 2, 1)},
        {630, 345, 10000, 10000, block(630, 345, 639, 349)},
        {700, 0, 800, 10, {}},
        {0, -20, 10, -1, {}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, block(0, 0, 639, 349)},
    };
    for (const BoxCase& c : cases) {
        SetUp();
        gfx::setfillstyle(gfx::SOLID_FILL, 4);
        gfx::bar(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(set_pixels(), c.expected)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
    SetUp();
    gfx::setfillstyle(gfx::SOLID_FILL, 4);
    gfx::bar(0, 0, 0, 0);
    EXPECT_EQ(gfx::getpixel(0, 0), 4);
}

TEST_F(GfxTest, RectangleDrawsOnlyItsEdgesOnScreen) {
    const BoxCase cases[] = {
        // top row 10..13, bottom row 10..13, and the middle row's two ends
        {10, 10, 13, 12,
         sorted({{10, 10},
                 {11, 10},
                 {12, 10},
                 {13, 10},
                 {10, 11},
                 {13, 11},
                 {10, 12},
                 {11, 12},
                 {12, 12},
                 {13, 12}})},
        {13, 12, 10, 10,
         sorted({{10, 10},
                 {11, 10},
                 {12, 10},
                 {13, 10},
                 {10, 11},
                 {13, 11},
                 {10, 12},
                 {11, 12},
                 {12, 12},
                 {13, 12}})},
        {7, 7, 7, 7, {{7, 7}}},
        {3, 4, 3, 6, {{3, 4}, {3, 5}, {3, 6}}},
        // Top and left edges are off the screen: only x = 5 and y = 5 remain.
        {-5, -5, 5, 5, sorted([] {
             Pixels p = block(0, 5, 5, 5);
             for (int y = 0; y < 5; ++y) p.emplace_back(5, y);
             return p;
         }())},
        // Every edge beyond the screen: nothing inside is touched.
        {-5, -5, 700, 400, {}},
        // Right and bottom edges cut at 639 and 349.
        {635, 345, 639, 349, sorted([] {
             Pixels p = block(635, 345, 639, 345);
             for (int y = 346; y <= 348; ++y) p.insert(p.end(), {{635, y}, {639, y}});
             Pixels bottom = block(635, 349, 639, 349);
             p.insert(p.end(), bottom.begin(), bottom.end());
             return p;
         }())},
    };
    for (const BoxCase& c : cases) {
        SetUp();
        gfx::setcolor(9);
        gfx::rectangle(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(set_pixels(), c.expected)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
}

// ---- line ----

struct LineCase {
    int x1, y1, x2, y2;
    Pixels expected;
};

void expect_line(const LineCase& c) {
    gfx::internal::start_framebuffer(gfx::internal::drawing.driver);
    gfx::setcolor(15);
    gfx::line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(set_pixels(), sorted(c.expected))
        << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
}

TEST_F(GfxTest, LineStepsTheLongerAxisAndRoundsTiesAwayFromTheStart) {
    const LineCase cases[] = {
        {3, 3, 3, 3, {{3, 3}}},
        {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {4, 1, 4, 3, {{4, 1}, {4, 2}, {4, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // y = i * 2 / 4: 0, 0.5, 1, 1.5, 2; the halves go to 1 and 2, away from y = 0.
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // The same line drawn back: from y = 2 the halves go to 1 and 0.
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        // Steep: x = 10 + i * 2 / 6 = 10, 10.3, 10.7, 11, 11.3, 11.7, 12.
        {10, 10, 12, 16, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}, {12, 15}, {12, 16}}},
        // Steep upwards with a tie: at y = 4, x = 4.5 goes to 4, away from x = 5.
        {5, 5, 4, 3, {{5, 5}, {4, 4}, {4, 3}}},
    };
    for (const LineCase& c : cases) expect_line(c);
}

TEST_F(GfxTest, LineInEveryOctant) {
    // The base line (0,0)-(4,2) above, mirrored about (20,20) in x and y and
    // with the axes swapped: the tie rule is symmetric, so its offsets are too.
    const Pixel flat[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
    for (const int sx : {1, -1})
        for (const int sy : {1, -1})
            for (const bool steep : {false, true}) {
                Pixels expected;
                for (auto [dx, dy] : flat) {
                    if (steep) std::swap(dx, dy);
                    expected.emplace_back(20 + sx * dx, 20 + sy * dy);
                }
                const Pixel end = expected.back();
                expect_line({20, 20, end.first, end.second, expected});
            }
}

TEST_F(GfxTest, LineClippedKeepsThePixelsOfTheWholeLine) {
    const LineCase cases[] = {
        // y = i / 2 rounded half up, for x = 630 + i up to the right edge.
        {630,
         0,
         650,
         10,
         {{630, 0},
          {631, 1},
          {632, 1},
          {633, 2},
          {634, 2},
          {635, 3},
          {636, 3},
          {637, 4},
          {638, 4},
          {639, 5}}},
        // Starts off the left edge: at x = -10 + i, y = round(i * 5 / 20), halves up
        // (i = 14: 3.5 -> 4; i = 18: 4.5 -> 5).
        {-10,
         0,
         10,
         5,
         {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 5}, {9, 5}, {10, 5}}},
        {-5, 0, 5, 10, {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 10}}},
        {-100, -1, 700, -1, {}},
        {645, 0, 700, 340, {}},
    };
    for (const LineCase& c : cases) expect_line(c);
}

TEST_F(GfxTest, LineFarOffScreenIsClippedQuickly) {
    gfx::setcolor(15);
    gfx::line(-1000000, 175, 1000000, 175);
    EXPECT_EQ(set_pixels(), block(0, 175, 639, 175));

    SetUp();
    gfx::setcolor(15);
    gfx::line(INT_MIN, INT_MIN, INT_MAX, INT_MAX); // slope 1 up to rounding: the diagonal
    Pixels diagonal;
    for (int i = 0; i < gfx::screen_height; ++i) diagonal.emplace_back(i, i);
    EXPECT_EQ(set_pixels(), diagonal);
}

// ---- ellipse ----

struct ArcCase {
    int x, y, a0, a1, rx, ry;
    Pixels expected;
};

TEST_F(GfxTest, EllipsePlotsWholeDegreesJoinedByLines) {
    const ArcCase cases[] = {
        {100, 100, 0, 0, 10, 5, {{110, 100}}},
        {100, 100, 90, 90, 10, 5, {{100, 95}}},
        {100, 100, 180, 180, 10, 5, {{90, 100}}},
        {100, 100, 270, 270, 10, 5, {{100, 105}}},
        {100, 100, 360, 360, 10, 5, {{110, 100}}},
        // 1 degree: (50 cos 1, 40 sin 1) = (49.99, 0.70) -> (150, 99), joined to (150, 100).
        {100, 100, 0, 1, 50, 40, {{150, 99}, {150, 100}}},
        // 359 degrees: (99.98, -1.40) -> y = 100 + 1; then 360 on the axis.
        {100, 100, 359, 360, 100, 80, {{200, 100}, {200, 101}}},
        // Exact halves round away from zero: 1 * cos 60 = 0.5 -> 1, 1 * sin 30 = 0.5 -> 1,
        // 3 * cos 30 = 2.6 -> 3, 1 * sin 210 = -0.5 -> -1, 1 * cos 120 = -0.5 -> -1.
        {100, 100, 60, 60, 1, 1, {{101, 99}}},
        {100, 100, 30, 30, 3, 1, {{103, 99}}},
        {100, 100, 210, 210, 3, 1, {{97, 101}}},
        {100, 100, 120, 120, 1, 1, {{99, 99}}},
        {50, 60, 0, 360, 0, 0, {{50, 60}}},
        {100, 100, 10, 5, 10, 10, {}}, // no degree from 10 up to 5
        {-1000, -1000, 0, 360, 20, 20, {}},
    };
    for (const ArcCase& c : cases) {
        SetUp();
        gfx::setcolor(12);
        gfx::ellipse(c.x, c.y, c.a0, c.a1, c.rx, c.ry);
        EXPECT_EQ(set_pixels(), sorted(c.expected))
            << c.x << "," << c.y << " " << c.a0 << ".." << c.a1 << " r " << c.rx << "," << c.ry;
    }
}

TEST_F(GfxTest, EllipseQuarterIsConnectedAndOnTheCircle) {
    gfx::setcolor(15);
    gfx::ellipse(200, 200, 0, 90, 30, 30);
    const Pixels arc = set_pixels();
    EXPECT_NE(std::find(arc.begin(), arc.end(), Pixel{230, 200}), arc.end());
    EXPECT_NE(std::find(arc.begin(), arc.end(), Pixel{200, 170}), arc.end());
    for (const auto& [x, y] : arc) {
        EXPECT_GE(x, 200);
        EXPECT_LE(y, 200);
        const int squared = (x - 200) * (x - 200) + (y - 200) * (y - 200);
        EXPECT_TRUE(squared >= 29 * 29 && squared <= 31 * 31) << x << "," << y;
    }
}

TEST_F(GfxTest, EllipseBeyondAFullTurnDrawsTheFullEllipse) {
    gfx::setcolor(15);
    gfx::ellipse(300, 150, 0, 360, 80, 40);
    const Pixels full = set_pixels();
    SetUp();
    gfx::setcolor(15);
    gfx::ellipse(300, 150, 0, INT_MAX, 80, 40);
    EXPECT_EQ(set_pixels(), full);
    SetUp();
    gfx::setcolor(15);
    gfx::ellipse(320, 175, 0, 360, INT_MAX, INT_MAX); // every point far off: nothing, quickly
    gfx::ellipse(320, 175, 0, 0, INT_MAX, 0);
    EXPECT_EQ(set_pixels(), Pixels{});
}

// ---- text ----

// The glyph bytes of a code as the driver file holds them.
std::vector<std::uint8_t> glyph_from_file(unsigned char code) {
    std::ifstream in(ROAMER_DIR "/EGAVGA.BGI", std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = bgi::glyphs_offset + code * bgi::glyph_rows;
    if (data.size() < at + 8) return std::vector<std::uint8_t>(8, 0);
    return {data.begin() + at, data.begin() + at + 8};
}

// The pixels of a glyph drawn at (x, y), clipped to the screen.
Pixels glyph_pixels(const std::vector<std::uint8_t>& glyph, int x, int y) {
    Pixels pixels;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const int px = x + column, py = y + row;
            if ((glyph[row] & (0x80 >> column)) && px >= 0 && px < 640 && py >= 0 && py < 350)
                pixels.emplace_back(px, py);
        }
    return pixels;
}

TEST_F(GfxTest, TextDrawsTheDriverGlyphsEightPixelsApart) {
    const auto a = glyph_from_file('A'), b = glyph_from_file('B');
    ASSERT_NE(a, std::vector<std::uint8_t>(8, 0));
    gfx::setcolor(14);
    gfx::outtextxy(100, 50, "AB");
    Pixels expected = glyph_pixels(a, 100, 50);
    const Pixels second = glyph_pixels(b, 108, 50);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(set_pixels(), sorted(expected));
    EXPECT_EQ(gfx::getpixel(expected.front().first, expected.front().second), 14);
}

TEST_F(GfxTest, TextSetsOnlyGlyphPixels) {
    gfx::setfillstyle(gfx::SOLID_FILL, 3);
    gfx::bar(0, 0, 639, 349);
    gfx::setcolor(0);
    gfx::outtextxy(8, 8, "A"); // drawn in colour 0, so the set pixels are the background
    const Pixels behind = set_pixels();
    EXPECT_EQ(behind.size(), 640u * 350u - glyph_pixels(glyph_from_file('A'), 8, 8).size());
}

TEST_F(GfxTest, TextClippedAtEveryEdge) {
    // Code 219 is the full block: all 64 pixels of its cell.
    const struct {
        int x, y;
        Pixels expected;
    } cases[] = {
        {10, 10, block(10, 10, 17, 17)},
        {636, 0, block(636, 0, 639, 7)}, // nothing wraps onto the next row
        {-4, 20, block(0, 20, 3, 27)},
        {50, -3, block(50, 0, 57, 4)},
        {50, 345, block(50, 345, 57, 349)},
        {640, 0, {}},
        {-8, 0, {}},
        {0, 350, {}},
        {0, -8, {}},
    };
    for (const auto& c : cases) {
        SetUp();
        gfx::setcolor(2);
        gfx::outtextxy(c.x, c.y, "\xDB");
        EXPECT_EQ(set_pixels(), c.expected) << c.x << "," << c.y;
    }
    SetUp();
    gfx::setcolor(2);
    gfx::outtextxy(632, 0, "\xDB\xDB\xDB"); // the first cell fits, the rest is past the edge
    EXPECT_EQ(set_pixels(), block(632, 0, 639, 7));
    gfx::outtextxy(INT_MIN, 100, "\xDB");
    gfx::outtextxy(INT_MAX, 100, "\xDB");
    gfx::outtextxy(-1000, 100, "0123456789");
    EXPECT_EQ(set_pixels(), block(632, 0, 639, 7));
}

// ---- images ----

void draw_pattern() {
    for (int y = 0; y < gfx::screen_height; ++y)
        for (int x = 0; x < gfx::screen_width; x += 7) {
            gfx::setcolor((x + y) % 16);
            gfx::line(x, y, x + 3, y);
        }
}

std::vector<std::uint8_t> page_copy(int page) {
    const std::uint8_t* pixels = gfx::page_pixels(page);
    return {pixels, pixels + gfx::screen_width * gfx::screen_height};
}

TEST_F(GfxTest, ImageSizeHoldsWidthHeightAndPixels) {
    EXPECT_EQ(gfx::imagesize(10, 10, 19, 14), 4u + 10 * 5);
    EXPECT_EQ(gfx::imagesize(19, 14, 10, 10), 4u + 10 * 5);
    EXPECT_EQ(gfx::imagesize(169, 319, 471, 332), 4u + 303 * 14);
    EXPECT_EQ(gfx::imagesize(0, 0, 639, 349), 4u + 640 * 350);
    EXPECT_EQ(gfx::imagesize(INT_MIN, 0, INT_MAX, 0), 0u); // too big for any buffer
}

TEST_F(GfxTest, GetimagePutimageRestoresARectangleExactly) {
    draw_pattern();
    const auto before = page_copy(0);
    std::vector<std::uint8_t> saved(gfx::imagesize(169, 319, 471, 332));
    gfx::getimage(169, 319, 471, 332, saved.data());
    gfx::setfillstyle(gfx::SOLID_FILL, 1);
    gfx::bar(150, 300, 500, 340);
    gfx::putimage(169, 319, saved.data(), gfx::COPY_PUT);
    auto expected = before;
    for (int y = 300; y <= 340; ++y)
        for (int x = 150; x <= 500; ++x)
            if (y < 319 || y > 332 || x < 169 || x > 471) expected[y * 640 + x] = 1;
    EXPECT_EQ(page_copy(0), expected);
}

TEST_F(GfxTest, GetimagePartlyOffScreenPutsBackOnlyTheScreenPart) {
    draw_pattern();
    const auto before = page_copy(0);
    std::vector<std::uint8_t> saved(gfx::imagesize(620, 330, 660, 370));
    gfx::getimage(620, 330, 660, 370, saved.data());
    gfx::setfillstyle(gfx::SOLID_FILL, 0);
    gfx::bar(600, 320, 639, 349);
    gfx::putimage(620, 330, saved.data(), gfx::COPY_PUT);
    auto expected = before;
    for (int y = 320; y <= 349; ++y)
        for (int x = 600; x <= 639; ++x)
            if (y < 330 || x < 620) expected[y * 640 + x] = 0;
    EXPECT_EQ(page_copy(0), expected);

    // Put at the top left, the saved pixels land at an offset and clip there.
    SetUp();
    gfx::putimage(-10, -5, saved.data(), gfx::COPY_PUT);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 31; ++x) {
            const int from_x = 620 + 10 + x, from_y = 330 + 5 + y; // screen pixel it came from
            const int want = from_x < 640 && from_y < 350 ? before[from_y * 640 + from_x] : 0;
            ASSERT_EQ(gfx::getpixel(x, y), want) << x << "," << y;
        }
}

// ---- pages, colours and what the display sees ----

TEST_F(GfxTest, PagesAreIndependentAndCleardeviceClearsOnlyTheActiveOne) {
    gfx::setfillstyle(gfx::SOLID_FILL, 5);
    gfx::bar(0, 0, 639, 349);
    gfx::setactivepage(1);
    gfx::setfillstyle(gfx::SOLID_FILL, 6);
    gfx::bar(0, 0, 639, 349);
    EXPECT_EQ(gfx::getpixel_on_page(0, 10, 10), 5);
    EXPECT_EQ(gfx::getpixel(10, 10), 6);
    gfx::cleardevice();
    EXPECT_EQ(set_pixels(1), Pixels{});
    EXPECT_EQ(set_pixels(0).size(), 640u * 350u);
    EXPECT_EQ(gfx::visual_page(), 0);
    gfx::setvisualpage(1);
    EXPECT_EQ(gfx::visual_page(), 1);
    EXPECT_EQ(gfx::getpixel_on_page(0, 639, 349), 5);
}

TEST_F(GfxTest, SetbkcolorShowsColourZeroAsItOnBothPagesKeepingPixels) {
    gfx::setcolor(7);
    gfx::line(0, 0, 9, 0);
    gfx::setactivepage(1);
    gfx::line(0, 1, 9, 1);
    const auto page0 = page_copy(0), page1 = page_copy(1);
    const unsigned long generation = gfx::view_generation();
    gfx::setbkcolor(1);
    EXPECT_EQ(gfx::background_colour(), 1);
    EXPECT_GT(gfx::view_generation(), generation);
    gfx::setvisualpage(1);
    EXPECT_EQ(gfx::background_colour(), 1);
    EXPECT_EQ(page_copy(0), page0);
    EXPECT_EQ(page_copy(1), page1);
}

TEST_F(GfxTest, ViewGenerationMovesOnlyWithWhatIsOnView) {
    gfx::setactivepage(1); // drawing on the hidden page is not seen
    unsigned long generation = gfx::view_generation();
    gfx::bar(0, 0, 10, 10);
    gfx::outtextxy(0, 0, "x");
    gfx::line(0, 0, 5, 5);
    EXPECT_EQ(gfx::view_generation(), generation);
    gfx::setvisualpage(1);
    EXPECT_GT(gfx::view_generation(), generation);
    generation = gfx::view_generation();
    gfx::rectangle(0, 0, 10, 10);
    EXPECT_GT(gfx::view_generation(), generation);
}

TEST_F(GfxTest, ReadingPixelsOffScreenGivesZero) {
    gfx::setfillstyle(gfx::SOLID_FILL, 9);
    gfx::bar(0, 0, 639, 349);
    EXPECT_EQ(gfx::getpixel(639, 349), 9);
    EXPECT_EQ(gfx::getpixel(640, 0), 0);
    EXPECT_EQ(gfx::getpixel(-1, 0), 0);
    EXPECT_EQ(gfx::getpixel(0, 350), 0);
    EXPECT_EQ(gfx::getpixel_on_page(2, 0, 0), 0);
}

} // namespace

// The 8x14 text font the build makes from the console fonts, and text mode
// drawn with it: a cell's pixels, the cursor, blinking.
//
// The expected rows were read from the fonts with python3: both are gzipped
// PSF1 (4-byte header, then 14 bytes a glyph, top row first, bit 7 leftmost),
// so glyph n of cp865-8x14.psf.gz is bytes 4 + 14n to 4 + 14n + 13. For
// Uni2-VGA14.psf.gz (512 glyphs) the Unicode table after the glyphs lists
// each glyph's characters as 16-bit words ending in 0xFFFF; it gives ¢
// (U+00A2), ¥ (U+00A5) and » (U+00BB) to glyphs 155, 157 and 175.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/text_cells.h"
#include "platform/display/text_font.h"

namespace {

using Rows = std::array<std::uint8_t, screen::cell_height>;
using Picture = std::vector<std::uint8_t>;

Rows glyph(unsigned code) {
    Rows rows;
    for (int y = 0; y < screen::cell_height; ++y) rows[y] = text_font::glyphs[code][y];
    return rows;
}

TEST(TextFont, GlyphsHaveTheirCodePageShapes) {
    const struct {
        unsigned code;
        Rows rows;
    } cases[] = {
        // ...#.... ..###... .##.##.. ##...##. ##...##. #######. ##...##.
        {'A', {0, 0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0, 0}},
        // ╔ and ═ with both lines (Uni2-VGA14 has single lines there).
        {0xC9, {0, 0, 0, 0, 0, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},
        {0xCD, {0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0}},
        // ¶, blank in Uni2-VGA14: .####### ##.##.## x3 .####.## ...##.## x4
        {0x14, {0, 0, 0, 0x7F, 0xDB, 0xDB, 0xDB, 0x7B, 0x1B, 0x1B, 0x1B, 0x1B, 0, 0}},
        // The three taken from Uni2-VGA14 (cp865 has ø, Ø and ¤ there).
        // ¢: ...##... x2 .#####.. ##...##. ##...... x2 ##...##. .#####.. ...##... x2
        {0x9B, {0, 0, 0x18, 0x18, 0x7C, 0xC6, 0xC0, 0xC0, 0xC6, 0x7C, 0x18, 0x18, 0, 0}},
        // ¥: .##..##. x2 ..####.. ...##... .######. ...##... .######. ...##... x2
        {0x9D, {0, 0, 0, 0x66, 0x66, 0x3C, 0x18, 0x7E, 0x18, 0x7E, 0x18, 0x18, 0, 0}},
        // »: ##.##... .##.##.. ..##.##. .##.##.. ##.##...
        {0xAF, {0, 0, 0, 0, 0, 0xD8, 0x6C, 0x36, 0x6C, 0xD8, 0, 0, 0, 0}},
        {0, Rows{}},
        {' ', Rows{}},
        {0xDB,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& one : cases) EXPECT_EQ(glyph(one.code), one.rows) << "code " << one.code;
}

TEST(TextFont, EveryPictureAndLetterHasAGlyph) {
    // 1-31 and 127 are pictures, 33-126 printable ASCII, 128-254 letters and
    // symbols; 255 is the no-break space.
    for (unsigned code = 1; code < 255; ++code) {
        if (code == ' ') continue;
        EXPECT_NE(glyph(code), Rows{}) << "code " << code;
    }
}

struct TextFontRender : testing::Test {
    screen::TextScreen text{};
    Picture picture = Picture(screen::width * screen::height, 0xEE);

    TextFontRender() { text_cells::clear(text, 0x07); }

    int at(int row, int column, int x, int y) const {
        return picture[(row * screen::cell_height + y) * screen::width +
                       column * screen::cell_width + x];
    }

    // The cell's pixels as they should be: glyph rows in foreground on background.
    void expect_cell(int row, int column, const Rows& rows, int foreground, int background) {
        for (int y = 0; y < screen::cell_height; ++y)
            for (int x = 0; x < screen::cell_width; ++x)
                ASSERT_EQ(at(row, column, x, y), (rows[y] & (0x80 >> x)) ? foreground : background)
                    << "cell " << row << "," << column << " pixel " << x << "," << y;
    }
};

TEST_F(TextFontRender, EachCellInItsColours) {
    text.cells[1][2] = {'A', 0x1E};    // yellow on blue
    text.cells[24][79] = {0xC9, 0xC5}; // bit 7 is blink, not a bright background
    text.cells[3][3] = {0, 0x4F};      // 0 is blank
    text_font::render(text, {}, picture.data());
    expect_cell(1, 2, glyph('A'), 14, 1);
    expect_cell(24, 79, glyph(0xC9), 5, 4);
    expect_cell(3, 3, Rows{}, 15, 4);
    expect_cell(0, 0, Rows{}, 7, 0);
    expect_cell(1, 3, Rows{}, 7, 0); // the neighbour keeps its own colours
}

TEST_F(TextFontRender, CursorIsTheCellsBottomTwoRowsInItsForeground) {
    text.cells[5][6] = {'A', 0x1E};
    text_cells::move_cursor(text, 5, 6);
    Rows with_cursor = glyph('A');
    with_cursor[12] = with_cursor[13] = 0xFF;
    text_font::render(text, {.cursor_on = true}, picture.data());
    expect_cell(5, 6, with_cursor, 14, 1);
    expect_cell(5, 7, Rows{}, 7, 0);
    text_font::render(text, {.cursor_on = false}, picture.data());
    expect_cell(5, 6, glyph('A'), 14, 1);
}

TEST_F(TextFontRender, BlinkingCharactersHideInTheOffPhase) {
    text.cells[2][2] = {'A', 0x9E}; // blinking yellow on blue
    text.cells[2][3] = {'A', 0x1E}; // the same, steady
    text_font::render(text, {.blink_on = true}, picture.data());
    expect_cell(2, 2, glyph('A'), 14, 1);
    text_font::render(text, {.blink_on = false}, picture.data());
    expect_cell(2, 2, Rows{}, 14, 1);
    expect_cell(2, 3, glyph('A'), 14, 1);
}

TEST(TextFontDrawGlyph, WithoutBackgroundLeavesThePictureUnderneath) {
    Picture picture(screen::width * screen::height, 9);
    text_font::draw_glyph(picture.data(), 10, 40, 'A', 15, -1);
    // Row 8 of 'A' is #######.: seven pixels drawn, the eighth left as it was.
    const int y = 10 * screen::cell_height + 8, x = 40 * screen::cell_width;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(picture[y * screen::width + x + i], 15) << i;
    EXPECT_EQ(picture[y * screen::width + x + 7], 9);
    EXPECT_EQ(picture[(y - 8) * screen::width + x], 9); // the blank top row
}

} // namespace

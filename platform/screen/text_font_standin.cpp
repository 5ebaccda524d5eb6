// A stand-in for the 8x14 font until the real one is built: blank for 0
// and space, a solid block for 0xDB, a hollow box for every other byte.
#include "platform/text_font.h"

#include <cstring>

namespace text_font {

namespace {

// The table is filled once, during static construction. A glyph is one byte per pixel row, with
// the leftmost pixel in the highest bit.
struct Glyphs {
    std::uint8_t rows[256][screen::cell_height];
    Glyphs() {
        // Every code starts as the box: rows 2 and 11 are 0x7E (the six middle pixels) and rows 3
        // to 10 are 0x42 (the two sides). The exceptions below overwrite it, so they must follow
        // the loop.
        for (int c = 0; c < 256; ++c)
            for (int r = 0; r < screen::cell_height; ++r)
                rows[c][r] = (r == 2 || r == 11) ? 0x7E : (r > 2 && r < 11) ? 0x42 : 0;
        std::memset(rows[0], 0, sizeof rows[0]);
        std::memset(rows[' '], 0, sizeof rows[' ']);
        std::memset(rows[0xDB], 0xFF, sizeof rows[0xDB]);
    }
};

const Glyphs made;

} // namespace

// The picture holds one byte per pixel, and row and column count cells without a range check. A
// negative background leaves the unlit pixels as they were.
void draw_glyph(std::uint8_t* picture, int row, int column, std::uint8_t character, int foreground,
                int background) {
    for (int r = 0; r < screen::cell_height; ++r) {
        std::uint8_t bits = made.rows[character][r];
        std::uint8_t* line =
            picture + (row * screen::cell_height + r) * screen::width + column * screen::cell_width;
        for (int x = 0; x < screen::cell_width; ++x) {
            bool on = bits & (0x80 >> x);
            if (on)
                line[x] = static_cast<std::uint8_t>(foreground);
            else if (background >= 0)
                line[x] = static_cast<std::uint8_t>(background);
        }
    }
}

void render(const screen::TextScreen& text, Phase phase, std::uint8_t* picture) {
    for (int row = 0; row < screen::rows; ++row)
        for (int column = 0; column < screen::columns; ++column) {
            screen::Cell cell = text.cells[row][column];
            // Attribute bit 7 marks a blinking cell. In the off phase it is drawn as the blank
            // glyph 0, which paints background only. An attribute of 0x1F gives foreground 15 on
            // background 1.
            bool hidden = (cell.attribute & 0x80) && !phase.blink_on;
            draw_glyph(picture, row, column, hidden ? 0 : cell.character, cell.attribute & 15,
                       (cell.attribute >> 4) & 7);
        }
    if (!phase.cursor_on || text.cursor_row >= screen::rows ||
        text.cursor_column >= screen::columns)
        return;
    int colour = text.cells[text.cursor_row][text.cursor_column].attribute & 15;
    // The cursor is the bottom two pixel rows of its cell, drawn after the cells so that it covers
    // them.
    for (int r = screen::cell_height - 2; r < screen::cell_height; ++r)
        std::memset(picture + (text.cursor_row * screen::cell_height + r) * screen::width +
                        text.cursor_column * screen::cell_width,
                    colour, screen::cell_width);
}

} // namespace text_font

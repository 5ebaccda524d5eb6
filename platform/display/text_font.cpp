// Text mode drawn as the EGA does it: each cell's glyph in its colours, the
// blink attribute hiding the character in the off phase, the cursor as the
// bottom two pixel rows of its cell.
#include "platform/display/text_font.h"

#include <cstring>

namespace text_font {
namespace {

using screen::cell_height;
using screen::cell_width;

// Paints the 80x25 cells onto a picture that holds one colour number per byte. render splits each
// cell into character and colours for draw_glyph, then lets draw_cursor paint over the finished
// cells; drawn earlier, the cursor would be covered by its own cell's background.
constexpr int cursor_top = cell_height - 2;

// Row 1, column 2, y 3 lies at (14 + 3) * 640 + 16 = 10896.
std::uint8_t* pixel(std::uint8_t* picture, int row, int column, int y) {
    return picture + (row * cell_height + y) * screen::width + column * cell_width;
}

void draw_cursor(const screen::TextScreen& text, std::uint8_t* picture) {
    const int row = text.cursor_row, column = text.cursor_column;
    // The stored position is two bytes that can hold up to 255; outside the screen no cursor is
    // drawn, which keeps the writes inside the picture.
    if (row >= screen::rows || column >= screen::columns) return;
    const int foreground = text.cells[row][column].attribute & 0x0F;
    for (int y = cursor_top; y < cell_height; ++y)
        std::memset(pixel(picture, row, column, y), foreground, cell_width);
}

} // namespace

void draw_glyph(std::uint8_t* picture, int row, int column, std::uint8_t character, int foreground,
                int background) {
    if (row < 0 || row >= screen::rows || column < 0 || column >= screen::columns) return;
    for (int y = 0; y < cell_height; ++y) {
        std::uint8_t* at = pixel(picture, row, column, y);
        for (int x = 0; x < cell_width; ++x) {
            const bool on = glyphs[character][y] & (0x80 >> x);
            if (on)
                at[x] = static_cast<std::uint8_t>(foreground);
            else if (background >= 0)
                at[x] = static_cast<std::uint8_t>(background);
        }
    }
}

void render(const screen::TextScreen& text, Phase phase, std::uint8_t* picture) {
    for (int row = 0; row < screen::rows; ++row)
        for (int column = 0; column < screen::columns; ++column) {
            const screen::Cell cell = text.cells[row][column];
            // Attribute 0x9E is foreground 14 on background 1, blinking; in the off phase
            // character 0 replaces the glyph and the background stays.
            const bool hidden = (cell.attribute & 0x80) && !phase.blink_on;
            draw_glyph(picture, row, column, hidden ? 0 : cell.character, cell.attribute & 0x0F,
                       cell.attribute >> 4 & 0x07);
        }
    if (phase.cursor_on) draw_cursor(text, picture);
}

} // namespace text_font

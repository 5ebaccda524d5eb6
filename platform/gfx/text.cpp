// Text in the 8x8 font: each character sets the pixels of its glyph only.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/gfx/internal.h"

namespace gfx {

using internal::active_row;
using internal::drawing;

namespace {

using Wide = std::int64_t;
constexpr int glyph_size = static_cast<int>(bgi::glyph_rows);

// For each glyph row byte, eight bytes in screen order: 0xFF where the row
// sets a pixel (bit 7 is the leftmost), so a row is one masked 8-byte store.
constexpr std::array<std::uint64_t, 256> row_masks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::array<std::uint8_t, 8> bytes{};
        for (int x = 0; x < 8; ++x) bytes[x] = bits & (0x80 >> x) ? 0xFF : 0;
        masks[bits] = std::bit_cast<std::uint64_t>(bytes);
    }
    return masks;
}();

using Font = const std::uint8_t (*)[bgi::glyph_rows];

// Characters wholly inside the screen's width, a screen row at a time so that
// the stores run along the line: rows rows from glyph row first_row, from at
// (the screen pixel under the first character's top-left corner).
void whole_run(Font font, const unsigned char* text, Wide count, int first_row, int rows,
               std::uint8_t* at, std::uint64_t colours) {
    for (int row = first_row; row < first_row + rows; ++row, at += screen_width) {
        std::uint8_t* cell = at;
        for (Wide k = 0; k < count; ++k, cell += glyph_size) {
            const std::uint8_t bits = font[text[k]][row];
            if (bits == 0) continue;
            const std::uint64_t mask = row_masks[bits];
            std::uint64_t pixels;
            std::memcpy(&pixels, cell, 8);
            pixels = (pixels & ~mask) | (colours & mask);
            std::memcpy(cell, &pixels, 8);
        }
    }
}

// A glyph cut by the left or right edge of the screen.
void glyph_cut(const std::uint8_t* glyph, int rows, std::uint8_t* row_start, Wide x,
               std::uint8_t colour) {
    for (int row = 0; row < rows; ++row, row_start += screen_width)
        for (int dx = 0; dx < 8; ++dx) {
            const Wide px = x + dx;
            if (px >= 0 && px < screen_width && (glyph[row] & (0x80 >> dx))) row_start[px] = colour;
        }
}

} // namespace

void outtextxy(int x, int y, const char* text) {
    internal::note_drawing();
    if (text == nullptr || y >= screen_height || Wide{y} + glyph_size <= 0) return;
    const int top = y < 0 ? 0 : y;
    const int bottom = y + glyph_size > screen_height ? screen_height - 1 : y + glyph_size - 1;
    const int rows = bottom - top + 1, first_row = top - y;
    // Taken once: stores through byte pointers would make the compiler fetch
    // the screen's fields again for every row.
    std::uint8_t* const row_start = active_row(top);
    const Font font = drawing.driver.font;
    const std::uint8_t colour = static_cast<std::uint8_t>(drawing.colour);
    const std::uint64_t colours = colour * 0x0101010101010101ULL;
    const auto* chars = reinterpret_cast<const unsigned char*>(text);
    const Wide length = static_cast<Wide>(std::strlen(text));
    // Character k covers x + 8k .. x + 8k + 7; [first, end) are wholly on the screen.
    const Wide first = x >= 0 ? 0 : (7 - Wide{x}) / glyph_size;
    const Wide end = std::min<Wide>(length, x <= screen_width ? (screen_width - Wide{x}) / 8 : 0);
    if (first < end)
        whole_run(font, chars + first, end - first, first_row, rows,
                  row_start + x + glyph_size * first, colours);
    for (const Wide k : {first - 1, std::max(first, end)}) {
        const Wide left = x + glyph_size * k;
        if (k < 0 || k >= length || left >= screen_width || left + glyph_size <= 0) continue;
        glyph_cut(font[chars[k]] + first_row, rows, row_start, left, colour);
    }
}

} // namespace gfx

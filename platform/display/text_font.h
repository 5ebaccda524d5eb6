// The 8x14 font of text mode (code page 437 order, made at build time from
// the console fonts) and drawing text onto a 640x350 picture of colour
// numbers: the screen's text mode, text-mode snaps, and console text while
// graphics are on.
#pragma once

#include <cstdint>

#include "platform/display/screen_shared.h"

namespace text_font {

// Row bytes of each glyph, top first, most significant bit leftmost.
extern const std::uint8_t glyphs[256][screen::cell_height];

// One glyph at cell (row, column): foreground bits in foreground; the
// others in background, or left as they are when background < 0.
void draw_glyph(std::uint8_t* picture, int row, int column, std::uint8_t character, int foreground,
                int background);

struct Phase {
    bool cursor_on = false; // draw the cursor (the cell's bottom two rows)
    bool blink_on = true;   // blinking characters (attribute bit 7) shown
};

// The whole text screen as 640x350 colour numbers (row by row). Bit 7 of an
// attribute blinks the character (background stays bits 4-6).
void render(const screen::TextScreen& text, Phase phase, std::uint8_t* picture);

} // namespace text_font

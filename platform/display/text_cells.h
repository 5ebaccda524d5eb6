// Text mode's 80x25 cells as the BIOS writes them: teletype output, clearing,
// the cursor; pure functions over a TextScreen, shared by the console of
// every program and the host-program relay.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display/screen_shared.h"

namespace text_cells {

// Teletype output at the cursor in attribute: CR, LF, BS, TAB (to the next
// multiple of 8) and BEL (ignored) act; every other byte, 0 and 27 included,
// is its glyph. Column 80 wraps to the next row; the bottom row scrolls up,
// the new row blank in attribute.
void write(screen::TextScreen& text, std::string_view bytes, std::uint8_t attribute);
// Every cell blank in attribute, cursor home.
void clear(screen::TextScreen& text, std::uint8_t attribute);
// From the cursor to the end of its row, blank in attribute.
void clear_to_end_of_row(screen::TextScreen& text, std::uint8_t attribute);
// Rows up by one, the bottom row blank in attribute.
void scroll_up(screen::TextScreen& text, std::uint8_t attribute);
// Moves the cursor (0-based); ignored outside the screen.
void move_cursor(screen::TextScreen& text, int row, int column);

} // namespace text_cells

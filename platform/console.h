// The text console's terminal side, shared by the console operations.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The select-graphic-rendition sequence for a text attribute (0x07, the
// terminal's own colours, is "ESC [ 0 m").
std::string sgr_of(int attribute);

// Writes code page 437 text at the cursor: converted to UTF-8, rows
// counted; in_attribute puts the current attribute in force first.
void write_text(std::string_view text, bool in_attribute);

// The terminal's own colours again (on the way out).
void reset_colours();

} // namespace console

// Reading a text-mode snap back as text: each 8x14 cell matched against the
// font's glyphs, so a scenario checks words, not pixels.
#pragma once

#include <string>

#include "tests/support/scenario.h"

namespace text_snap {

// Row (0-24) as 80 code page 437 bytes; '?' for a cell that matches no glyph.
std::string row(const scenario::Snap& snap, int row);
// The row with its trailing blanks cut.
std::string trimmed_row(const scenario::Snap& snap, int row);
// Every row, trimmed, joined by '\n' (trailing empty rows left out).
std::string screen(const scenario::Snap& snap);
// The colour of a cell's glyph pixels and of the rest: 16 * background + foreground
// (a blank cell gives its one colour as both).
int cell_colours(const scenario::Snap& snap, int row, int column);

} // namespace text_snap

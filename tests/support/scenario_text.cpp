/*
 * Reads text back from a snap by comparing character cells with the bitmaps of text_font. For each
 * cell the palette numbers in it are collected and tried in turn as ink; the glyph that fits gives
 * the character, or the ink and paper for cell_colours. Only screen checks the snap's size first:
 * the other calls need one that covers the cells asked for.
 */
#include "tests/support/scenario_text.h"

#include <set>

#include "platform/display/text_font.h"

namespace text_snap {
namespace {

constexpr int cell_w = screen::cell_width, cell_h = screen::cell_height;

// The glyph bits of a cell whose foreground is ink.
bool shape_matches(const scenario::Snap& snap, int x0, int y0, int ink, int glyph) {
    for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
            // The top bit is the leftmost pixel, so x=0 tests bit 7.
            bool lit = (text_font::glyphs[glyph][y] >> (7 - x)) & 1;
            if (lit != (snap.at(x0 + x, y0 + y) == ink)) return false;
        }
    return true;
}

std::set<int> colours_of(const scenario::Snap& snap, int x0, int y0) {
    std::set<int> colours;
    for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) colours.insert(snap.at(x0 + x, y0 + y));
    return colours;
}

// Printable ASCII first, so that a letter wins over a look-alike.
int glyph_for(const scenario::Snap& snap, int x0, int y0, int ink) {
    for (int pass = 0; pass < 2; ++pass)
        for (int glyph = 0; glyph < 256; ++glyph) {
            bool ascii = glyph >= 32 && glyph < 127;
            if (ascii == (pass == 0) && shape_matches(snap, x0, y0, ink, glyph)) return glyph;
        }
    return -1;
}

char cell(const scenario::Snap& snap, int row, int column) {
    int x0 = column * cell_w, y0 = row * cell_h;
    std::set<int> colours = colours_of(snap, x0, y0);
    // One colour has no visible shape and reads as a space.
    if (colours.size() == 1) return ' ';
    if (colours.size() != 2) return '?';
    // Above 0, not just found: glyph 0 would put a NUL in the text. The lower palette number is
    // tried first as ink.
    for (int ink : colours)
        if (int glyph = glyph_for(snap, x0, y0, ink); glyph > 0) return static_cast<char>(glyph);
    return '?';
}

} // namespace

std::string row(const scenario::Snap& snap, int row) {
    std::string text;
    for (int column = 0; column < screen::columns; ++column) text += cell(snap, row, column);
    return text;
}

std::string trimmed_row(const scenario::Snap& snap, int r) {
    std::string text = row(snap, r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string screen(const scenario::Snap& snap) {
    // A grab that failed (an X tool that gave nothing) holds no text screen.
    if (snap.width < screen::columns * cell_w || snap.height < screen::rows * cell_h) return "";
    std::string text;
    int last = -1;
    std::string rows[screen::rows];
    for (int r = 0; r < screen::rows; ++r) {
        rows[r] = trimmed_row(snap, r);
        if (!rows[r].empty()) last = r;
    }
    // Blank rows at the end are dropped, those between text kept as empty lines.
    for (int r = 0; r <= last; ++r) text += rows[r] + (r < last ? "\n" : "");
    return text;
}

int cell_colours(const scenario::Snap& snap, int row, int column) {
    int x0 = column * cell_w, y0 = row * cell_h;
    std::set<int> colours = colours_of(snap, x0, y0);
    // The result is paper * 16 + ink; with one colour both are the same, so 7 gives 7 * 17 = 119.
    if (colours.size() == 1) return *colours.begin() * 17;
    for (int ink : colours)
        if (glyph_for(snap, x0, y0, ink) > 0)
            for (int paper : colours)
                if (paper != ink) return paper * 16 + ink;
    return -1;
}

} // namespace text_snap

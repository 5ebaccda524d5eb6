// Teletype output as the BIOS does it, with one difference: LF also returns
// to column 0. The machine's programs write C text, where '\n' ends a line,
// and no console driver in between turns it into CR LF as DOS's does.
#include "platform/display/text_cells.h"

#include <algorithm>

namespace text_cells {
namespace {

using screen::columns;
using screen::rows;

constexpr char blank = ' '; // what the BIOS fills cleared and scrolled cells with
constexpr int tab_width = 8;

void blank_row(screen::TextScreen& text, int row, int from_column, std::uint8_t attribute) {
    std::fill(text.cells[row] + from_column, text.cells[row] + columns,
              screen::Cell{blank, attribute});
}

void new_line(screen::TextScreen& text, std::uint8_t attribute) {
    text.cursor_column = 0;
    if (text.cursor_row + 1 < rows)
        ++text.cursor_row;
    else
        scroll_up(text, attribute);
}

void put_glyph(screen::TextScreen& text, char byte, std::uint8_t attribute) {
    text.cells[text.cursor_row][text.cursor_column] = {static_cast<std::uint8_t>(byte), attribute};
    if (++text.cursor_column == columns) new_line(text, attribute);
}

void put(screen::TextScreen& text, char byte, std::uint8_t attribute) {
    switch (byte) {
    case '\a': break;
    case '\b':
        if (text.cursor_column > 0) --text.cursor_column;
        break;
    case '\t':
        do put_glyph(text, blank, attribute);
        while (text.cursor_column % tab_width != 0);
        break;
    case '\n': new_line(text, attribute); break;
    case '\r': text.cursor_column = 0; break;
    default: put_glyph(text, byte, attribute);
    }
}

} // namespace

void write(screen::TextScreen& text, std::string_view bytes, std::uint8_t attribute) {
    // The record is shared with other processes: never index past it.
    text.cursor_row = std::min<std::uint8_t>(text.cursor_row, rows - 1);
    text.cursor_column = std::min<std::uint8_t>(text.cursor_column, columns - 1);
    for (const char byte : bytes) put(text, byte, attribute);
}

void clear(screen::TextScreen& text, std::uint8_t attribute) {
    for (int row = 0; row < rows; ++row) blank_row(text, row, 0, attribute);
    text.cursor_row = text.cursor_column = 0;
}

void clear_to_end_of_row(screen::TextScreen& text, std::uint8_t attribute) {
    if (text.cursor_row < rows && text.cursor_column < columns)
        blank_row(text, text.cursor_row, text.cursor_column, attribute);
}

void scroll_up(screen::TextScreen& text, std::uint8_t attribute) {
    std::copy(&text.cells[1][0], &text.cells[rows - 1][0] + columns, &text.cells[0][0]);
    blank_row(text, rows - 1, 0, attribute);
}

void move_cursor(screen::TextScreen& text, int row, int column) {
    if (row < 0 || row >= rows || column < 0 || column >= columns) return;
    text.cursor_row = static_cast<std::uint8_t>(row);
    text.cursor_column = static_cast<std::uint8_t>(column);
}

} // namespace text_cells

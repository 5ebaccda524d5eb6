// Text mode's cells: teletype output, wrapping, scrolling, clearing and the
// cursor, on a screen whose rows are told apart by letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/text_cells.h"

namespace {

using screen::columns;
using screen::rows;

// Row r filled with the letter 'a' + r in attribute 0x07: row 0 "aaa...",
// row 24 "yyy...", so a test sees which row ended up where.
screen::TextScreen lettered_screen() {
    // The braces zero the whole record, so the cursor starts at (0, 0).
    screen::TextScreen text{};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            text.cells[row][column] = {static_cast<std::uint8_t>('a' + row), 0x07};
    return text;
}

// Reads along one row without wrapping, so column + count must stay within the 80 columns.
std::string characters(const screen::TextScreen& text, int row, int column, std::size_t count) {
    std::string shown;
    for (std::size_t i = 0; i < count; ++i)
        shown += static_cast<char>(text.cells[row][column + i].character);
    return shown;
}

// Every cell of row from column on holds cell.
bool row_is(const screen::TextScreen& text, int row, int from_column, screen::Cell cell) {
    // Compares both character and attribute, so a blank in the wrong colour fails too.
    for (int column = from_column; column < columns; ++column) {
        const screen::Cell held = text.cells[row][column];
        if (held.character != cell.character || held.attribute != cell.attribute) return false;
    }
    return true;
}

// Holds characters only; the attributes are left to the tests further down.
struct Shows {
    int row, column;
    std::string text; // the characters from (row, column) on
};

// Row 2 is all 'c' and row 3 all 'd', so an untouched cell shows its row's letter. In the CR case,
// A and B land at columns 5 and 6, X at column 0, and the row reads "XccccABc" with the cursor at
// column 1. In the first scrolling case, A is written at (24, 3), the LF moves that row up to 23
// as "yyyAy", and B starts the blank bottom row.
TEST(TextCells, TeletypeOutput) {
    const struct Case {
        const char* what;
        int row, column; // the cursor before
        std::string bytes;
        int end_row, end_column;
        std::vector<Shows> shows;
    } cases[] = {
        {"text goes on at the cursor", 2, 5, "AB", 2, 7, {{2, 4, "cABc"}}},
        {"CR returns to column 0", 2, 5, "AB\rX", 2, 1, {{2, 0, "XccccABc"}}},
        {"LF ends the line: next row, column 0", 2, 5, "A\nB", 3, 1, {{2, 5, "Ac"}, {3, 0, "Bd"}}},
        {"CR LF is one line end", 2, 5, "A\r\nB", 3, 1, {{2, 5, "Ac"}, {3, 0, "Bd"}}},
        {"BS steps back without erasing", 2, 5, "AB\b", 2, 6, {{2, 5, "ABc"}}},
        {"BS then a glyph overwrites", 2, 5, "AB\bX", 2, 7, {{2, 5, "AXc"}}},
        {"BS at column 0 stays on the row", 3, 0, "\bX", 3, 1, {{2, 79, "c"}, {3, 0, "Xd"}}},
        {"TAB blanks to the next multiple of 8", 2, 1, "\tX", 2, 9, {{2, 0, "c       Xc"}}},
        {"TAB at a multiple of 8 goes a whole stop", 2, 8, "\t", 2, 16, {{2, 7, "c        c"}}},
        {"TAB in the last stop wraps", 2, 75, "\tX", 3, 1, {{2, 74, "c     "}, {3, 0, "Xd"}}},
        {"BEL is ignored", 2, 5, "A\aB", 2, 7, {{2, 5, "ABc"}}},
        {"column 80 wraps to the next row", 2, 79, "AB", 3, 1, {{2, 78, "cA"}, {3, 0, "Bd"}}},
        {"a full row leaves the cursor on the next",
         2,
         0,
         std::string(80, 'X'),
         3,
         0,
         {{2, 78, "XX"}, {3, 0, "d"}}},
        // Scrolling: row 1 ('b') becomes row 0, the old bottom row ('y') row 23.
        {"LF on the bottom row scrolls",
         24,
         3,
         "A\nB",
         24,
         1,
         {{0, 0, "b"}, {23, 0, "yyyAy"}, {24, 0, "B "}}},
        {"wrapping off the bottom row scrolls",
         24,
         79,
         "A",
         24,
         0,
         {{0, 0, "b"}, {23, 78, "yA"}, {24, 0, "  "}}},
        {"each LF on the bottom row scrolls once",
         24,
         0,
         "\n\n",
         24,
         0,
         {{0, 0, "c"}, {22, 0, "y"}}},
    };
    for (const Case& one : cases) {
        // A fresh screen for each case, as a scroll in one would shift the letters the next relies
        // on.
        screen::TextScreen text = lettered_screen();
        text_cells::move_cursor(text, one.row, one.column);
        // The same attribute as the screen's own, so this table says nothing about colours.
        text_cells::write(text, one.bytes, 0x07);
        EXPECT_EQ(text.cursor_row, one.end_row) << one.what;
        EXPECT_EQ(text.cursor_column, one.end_column) << one.what;
        for (const Shows& shows : one.shows)
            EXPECT_EQ(characters(text, shows.row, shows.column, shows.text.size()), shows.text)
                << one.what << " at " << shows.row << "," << shows.column;
    }
}

TEST(TextCells, EveryOtherByteIsItsGlyph) {
    // 0 and 27 included: no byte reaches the screen as a control sequence.
    for (int byte = 0; byte < 256; ++byte) {
        // These five are the bytes that write acts on or ignores; the table above covers them.
        if (byte == '\a' || byte == '\b' || byte == '\t' || byte == '\n' || byte == '\r') continue;
        screen::TextScreen text = lettered_screen();
        // Away from the right edge and the bottom row, so a glyph moves the cursor one column and
        // nothing else.
        text_cells::move_cursor(text, 4, 10);
        text_cells::write(text, std::string(1, static_cast<char>(byte)), 0x07);
        // Compared with the number 0 to 255, so a byte above 127 must not come back negative where
        // char is signed.
        EXPECT_EQ(text.cells[4][10].character, byte) << byte;
        EXPECT_EQ(text.cursor_row, 4) << byte;
        EXPECT_EQ(text.cursor_column, 11) << byte;
    }
}

TEST(TextCells, OutputAndNewRowsTakeTheAttribute) {
    screen::TextScreen text = lettered_screen();
    // Column 73 lies in the last tab stop (72-79), so one TAB after the 'A' is enough to wrap, and
    // on row 24 the wrap scrolls.
    text_cells::move_cursor(text, 24, 73);
    text_cells::write(text, "A\tB", 0x1E);
    // 'A' at 73, the TAB's blanks at 74-79 (the next stop, 80, is the wrap),
    // then the wrap scrolls: all of it is now on row 23, and 'B' starts the
    // new bottom row.
    EXPECT_EQ(characters(text, 23, 72, 2), "yA"); // row 24 was all y, 'a' + 24
    // The cell just before the output keeps its old colour through the scroll.
    EXPECT_EQ(text.cells[23][72].attribute, 0x07);
    EXPECT_EQ(text.cells[23][73].attribute, 0x1E);
    EXPECT_TRUE(row_is(text, 23, 74, {' ', 0x1E}));
    EXPECT_EQ(text.cells[24][0].character, 'B');
    EXPECT_EQ(text.cells[24][0].attribute, 0x1E);
    // The row that the scroll brings in takes the attribute passed to write, not that of the row
    // moved up.
    EXPECT_TRUE(row_is(text, 24, 1, {' ', 0x1E}));
}

TEST(TextCells, CursorOutsideTheScreenIsKeptOnIt) {
    // The record is shared memory another process may have left in any state.
    screen::TextScreen text = lettered_screen();
    // Set directly, because move_cursor ignores places off the screen and could not produce this
    // state.
    text.cursor_row = 30;
    text.cursor_column = 200;
    text_cells::write(text, "A", 0x07);
    EXPECT_EQ(text.cells[23][79].character, 'A'); // written at (24, 79), then scrolled
    // Row 30 and column 200 are brought to 24 and 79; writing there fills the last cell, so the
    // cursor wraps to column 0 of the new bottom row.
    EXPECT_EQ(text.cursor_row, 24);
    EXPECT_EQ(text.cursor_column, 0);
}

TEST(TextCells, ClearBlanksEveryCellAndHomesTheCursor) {
    screen::TextScreen text = lettered_screen();
    // Moved off (0, 0) first, or the homing checked below would pass even if clear left the cursor
    // alone.
    text_cells::move_cursor(text, 12, 40);
    text_cells::clear(text, 0x17);
    for (int row = 0; row < rows; ++row) EXPECT_TRUE(row_is(text, row, 0, {' ', 0x17})) << row;
    EXPECT_EQ(text.cursor_row, 0);
    EXPECT_EQ(text.cursor_column, 0);
}

TEST(TextCells, ClearToEndOfRowLeavesTheRestAndTheCursor) {
    // The whole row, part of it, and its last cell alone.
    for (const int column : {0, 5, 79}) {
        screen::TextScreen text = lettered_screen();
        text_cells::move_cursor(text, 2, column);
        text_cells::clear_to_end_of_row(text, 0x30);
        // The cells before the cursor; for column 0 both strings are empty and the check holds
        // trivially.
        EXPECT_EQ(characters(text, 2, 0, column), std::string(column, 'c'));
        EXPECT_TRUE(row_is(text, 2, column, {' ', 0x30})) << column;
        // The rows on either side would show a clear that ran past the ends of row 2.
        EXPECT_TRUE(row_is(text, 1, 0, {'b', 0x07}));
        EXPECT_TRUE(row_is(text, 3, 0, {'d', 0x07}));
        EXPECT_EQ(text.cursor_row, 2);
        EXPECT_EQ(text.cursor_column, column);
    }
}

TEST(TextCells, ScrollUpMovesRowsAndKeepsTheCursor) {
    screen::TextScreen text = lettered_screen();
    text_cells::move_cursor(text, 7, 9);
    text_cells::scroll_up(text, 0x4F);
    // Each row now holds what was one below it: row 0 has 'b' and row 23 has 'y', still in their
    // old attribute.
    for (int row = 0; row < rows - 1; ++row)
        EXPECT_TRUE(row_is(text, row, 0, {static_cast<std::uint8_t>('b' + row), 0x07})) << row;
    EXPECT_TRUE(row_is(text, rows - 1, 0, {' ', 0x4F}));
    // The cursor keeps its place on the screen and does not follow the text, which is now on row
    // 6.
    EXPECT_EQ(text.cursor_row, 7);
    EXPECT_EQ(text.cursor_column, 9);
}

TEST(TextCells, MoveCursorIgnoresPlacesOffTheScreen) {
    // Two opposite corners are taken, then one step past each edge is refused. A single bad
    // coordinate refuses the whole move: (300, 3) must leave the column at 6 as well.
    const struct {
        int row, column;
        bool taken;
    } cases[] = {{0, 0, true},   {24, 79, true}, {-1, 0, false}, {25, 0, false},
                 {0, -1, false}, {0, 80, false}, {300, 3, false}};
    for (const auto& one : cases) {
        screen::TextScreen text = lettered_screen();
        // None of the cases names row 6 or column 6, so a move that was ignored can be told from
        // one that was taken.
        text_cells::move_cursor(text, 6, 6);
        text_cells::move_cursor(text, one.row, one.column);
        EXPECT_EQ(text.cursor_row, one.taken ? one.row : 6) << one.row << "," << one.column;
        EXPECT_EQ(text.cursor_column, one.taken ? one.column : 6) << one.row << "," << one.column;
    }
}

} // namespace

/*
 * Checks single steps of the highlight and whole-page moves over a list shown in screens of up to
 * 100 entries, five columns of 20. The step functions take no arguments, so view must first fill
 * the globals catalogue and list_view; a test then calls the step and compares its returned flag
 * and what it left in list_view. Single steps must stay on the current screen and return false
 * when refused, while page steps replace the range from first to last.
 */
#include "browser/cursor.h"

#include <gtest/gtest.h>

#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "browser/screen.h"

namespace {

// The highlight on slot `selected` of the screen starting at `first`, in
// the cell the grid gives it: column k / 20, row k % 20.
void view(int total, int first, int last, int selected) {
    catalogue.total = static_cast<std::int16_t>(total);
    // Zero-based place on the screen: slot 70 with first 1 gives k = 69, so column 3 and row 9
    // counted from zero, x = 402 and y = 165.
    int k = selected - first;
    list_view = {static_cast<std::int16_t>(first),
                 static_cast<std::int16_t>(last),
                 static_cast<std::int16_t>(selected),
                 static_cast<std::int16_t>(12 + 130 * (k / 20)),
                 static_cast<std::int16_t>(30 + 15 * (k % 20)),
                 0};
}

enum Move { up, down, left, right };

bool step(Move m) {
    switch (m) {
    case up: return step_up();
    case down: return step_down();
    case left: return step_left();
    case right: return step_right();
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

// total, last and from go to view, with first fixed at 1. Where moves is false, to, x and y repeat
// the starting cell, so a refused step must leave the highlight untouched.
struct CursorCase {
    const char* what;
    int total, last, from;
    Move move;
    bool moves;
    int to, x, y;
};

TEST(Cursor, MovesWithinTheScreenOnly) {
    const CursorCase cases[] = {
        // 85 entries: slot 70 is column 4, row 10; slot 90 does not exist.
        {"right from 70 of 85", 85, 85, 70, right, false, 70, 402, 165},
        // slot 65 is column 4, row 5 (x = 12 + 130 * 3, y = 30 + 15 * 4);
        // slot 85 is column 5, row 5: x = 12 + 130 * 4 = 532, y = 90.
        {"right from 65 of 85", 85, 85, 65, right, true, 85, 532, 90},
        {"right in column 5", 100, 100, 81, right, false, 81, 532, 30},
        {"left in column 1", 100, 100, 5, left, false, 5, 12, 90},
        {"left from column 2", 100, 100, 25, left, true, 5, 12, 90},
        {"up on the first", 100, 100, 1, up, false, 1, 12, 30},
        {"down on the last", 100, 100, 100, down, false, 100, 532, 315},
        {"down on 100 of 250", 250, 100, 100, down, false, 100, 532, 315},
        // Column wraps: slot 20 is (12, 315), slot 21 is (142, 30).
        {"down from row 20", 100, 100, 20, down, true, 21, 142, 30},
        {"up from row 1 of column 2", 100, 100, 21, up, true, 20, 12, 315},
        {"down in a column", 100, 100, 3, down, true, 4, 12, 75},
        {"nothing listed: down", 0, 0, 1, down, false, 1, 12, 30},
        {"nothing listed: up", 0, 0, 1, up, false, 1, 12, 30},
        {"nothing listed: right", 0, 0, 1, right, false, 1, 12, 30},
    };
    for (const CursorCase& c : cases) {
        view(c.total, 1, c.last, c.from);
        EXPECT_EQ(step(c.move), c.moves) << c.what;
        EXPECT_EQ(list_view.selected, c.to) << c.what;
        EXPECT_EQ(list_view.cursor_x, c.x) << c.what;
        EXPECT_EQ(list_view.cursor_y, c.y) << c.what;
        EXPECT_EQ(list_view.first, 1) << c.what;
    }
}

TEST(Cursor, SecondScreenMovesStayOnIt) {
    view(250, 101, 200, 101); // slot 101 is the first cell of the second screen
    // Slot 100 exists in the list but belongs to the screen before, so up refuses instead of
    // paging back.
    EXPECT_FALSE(step_up());
    EXPECT_TRUE(step_right());
    EXPECT_EQ(list_view.selected, 121); // a column holds 20 names: 101 + 20
    EXPECT_EQ(list_view.cursor_x, 142); // the second column: 12 + 130
}

struct Screen {
    int first, last;
    bool operator==(const Screen&) const = default;
};

// Starts on the first screen and presses each key in turn: D pages down, anything else pages up. A
// refused press adds nothing, so the result can be shorter than keys.
std::vector<Screen> pages(int total, const char* keys) {
    view(total, 1, total < 100 ? total : 100, 1);
    std::vector<Screen> shown;
    for (const char* k = keys; *k; ++k) {
        bool moved = *k == 'D' ? step_page_down() : step_page_up();
        if (moved) shown.push_back({list_view.first, list_view.last});
    }
    return shown;
}

TEST(Paging, HundredsForwardAndBack) {
    using S = std::vector<Screen>;
    EXPECT_EQ(pages(100, "D"), S{});
    EXPECT_EQ(pages(101, "DU"), (S{{101, 101}, {1, 100}}));
    // Six presses give four screens: the third D is refused at 201 to 250, the last U at 1 to 100.
    EXPECT_EQ(pages(250, "DDDUUU"), (S{{101, 200}, {201, 250}, {101, 200}, {1, 100}}));
    EXPECT_EQ(pages(460, "DDDDD"), (S{{101, 200}, {201, 300}, {301, 400}, {401, 460}}));
    EXPECT_EQ(pages(460, "DDDDUUUU"), (S{{101, 200},
                                         {201, 300},
                                         {301, 400},
                                         {401, 460},
                                         {301, 400},
                                         {201, 300},
                                         {101, 200},
                                         {1, 100}}));
    EXPECT_EQ(pages(0, "DU"), S{});
}

} // namespace

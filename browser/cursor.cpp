/*
 * Moves the highlight and the visible page by changing list_view, then repaints. The step
 * functions hold the rules and do no drawing; the cursor and page functions call them and draw
 * only when a step succeeds. A highlight move repaints two cells, while a page change redraws the
 * whole browser.
 */
#include "browser/cursor.h"

#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "browser/screen.h"
#include "control/settings.h"
#include "platform/gfx.h"

namespace {

// The bar is filled before the text, so it wipes the cell's former colour and name.
void paint_cell(int x, int y, int slot, int fill_colour, int text_colour) {
    gfx::setfillstyle(gfx::SOLID_FILL, fill_colour);
    gfx::bar(x - 2, y - 2, x + 100, y + 8);
    gfx::setcolor(text_colour);
    gfx::outtextxy(x, y, catalogue.names[slot]);
}

// Only the two cells change, on the page on view.
void repaint_highlight(const ListView& old) {
    // list_view already holds the new place here, because the step has run.
    paint_cell(list_view.cursor_x, list_view.cursor_y, list_view.selected, settings.bar_colour,
               settings.text_colour);
    paint_cell(old.cursor_x, old.cursor_y, old.selected, 0, settings.bar_colour);
}

// The arguments are taken by value, so callers may compute them from list_view itself.
void move_to(int selected, int cursor_x, int cursor_y) {
    list_view.selected = static_cast<std::int16_t>(selected);
    list_view.cursor_x = static_cast<std::int16_t>(cursor_x);
    list_view.cursor_y = static_cast<std::int16_t>(cursor_y);
}

} // namespace

bool step_up() {
    const ListView& v = list_view;
    if (v.selected <= v.first) return false;
    // From the top row the move wraps to the bottom of the column to the left: slot 21 at x 142, y
    // 30 goes to slot 20 at x 12, y 315.
    if (v.cursor_y > first_cell_y)
        move_to(v.selected - 1, v.cursor_x, v.cursor_y - cell_height);
    else
        move_to(v.selected - 1, v.cursor_x - cell_width, last_cell_y);
    return true;
}

bool step_down() {
    const ListView& v = list_view;
    if (v.selected >= v.last) return false;
    if (v.cursor_y < last_cell_y)
        move_to(v.selected + 1, v.cursor_x, v.cursor_y + cell_height);
    else
        move_to(v.selected + 1, v.cursor_x + cell_width, first_cell_y);
    return true;
}

bool step_left() {
    const ListView& v = list_view;
    // Columns hold twenty slots, so with first at 1, slot 21 may move to 1 but slot 20 may not.
    if (v.selected - 20 < v.first) return false;
    move_to(v.selected - 20, v.cursor_x - cell_width, v.cursor_y);
    return true;
}

bool step_right() {
    const ListView& v = list_view;
    // A shorter last column refuses the move: with last at 30, slot 10 goes to 30 and slot 11
    // stays.
    if (v.selected + 20 > v.last) return false;
    move_to(v.selected + 20, v.cursor_x + cell_width, v.cursor_y);
    return true;
}

bool step_page_up() {
    ListView& v = list_view;
    if (v.first - screen_entries < 1) return false;
    // Every screen before the last is full, so last becomes the old first - 1.
    if (v.last == catalogue.total)
        v.last = static_cast<std::int16_t>(v.last - (v.last - v.first + 1));
    else
        v.last = static_cast<std::int16_t>(v.last - screen_entries);
    v.first = static_cast<std::int16_t>(v.first - screen_entries);
    return true;
}

bool step_page_down() {
    ListView& v = list_view;
    if (v.first + screen_entries > catalogue.total) return false;
    v.first = static_cast<std::int16_t>(v.first + screen_entries);
    // The last screen may be partly filled: with 130 entries, 1 to 100 becomes 101 to 130.
    if (v.last + screen_entries > catalogue.total)
        v.last = catalogue.total;
    else
        v.last = static_cast<std::int16_t>(v.last + screen_entries);
    return true;
}

void cursor_up() {
    // Copied before the step overwrites it, so the cell being left can be repainted.
    ListView old = list_view;
    if (step_up()) repaint_highlight(old);
}

void cursor_down() {
    ListView old = list_view;
    if (step_down()) repaint_highlight(old);
}

void cursor_left() {
    ListView old = list_view;
    if (step_left()) repaint_highlight(old);
}

void cursor_right() {
    ListView old = list_view;
    if (step_right()) repaint_highlight(old);
}

void page_up() {
    if (step_page_up()) redraw_browser();
}

void page_down() {
    if (step_page_down()) redraw_browser();
}

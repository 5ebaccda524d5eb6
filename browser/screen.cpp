/*
 * Draws the browser on the page that is out of sight and then flips to it, so the list is not seen
 * being built. draw_browser paints the bars, blanks the list area and lays the names over a
 * highlight bar at the first cell. show_browser then displays that page and turns list_view.page
 * to the other, so it has to come after the drawing.
 */
#include "browser/screen.h"

#include <cstring>

#include "browser/catalogue.h"
#include "browser/drawing.h"
#include "browser/list_view.h"
#include "control/settings.h"
#include "platform/dos.h"
#include "platform/gfx.h"

char dir_text[60];

namespace {

constexpr char screen_label[] = "ROAMER 1.0";
constexpr char program_title[] = "ROAMER";
constexpr char status_line[] =
    " %c%c%c%c PgUp PgDn F1 D[rive] E[xtension] H[idden] R S F5-F7 F9 Esc";
// Code page 437 arrow glyphs: left, up, down, right.
constexpr int arrow_left = 27, arrow_up = 24, arrow_down = 25, arrow_right = 26;

void draw_title_directory(std::int16_t disk_error_mode) {
    // A critical-error handler may not ask DOS: the title keeps what it showed.
    if (disk_error_mode != 1) dos::getcwd(dir_text, sizeof dir_text);
    dos::strupr(dir_text);
    int length = static_cast<int>(std::strlen(dir_text));
    // Centred on x = 320 at half a character, 4 pixels, per character: 10 characters start at 280.
    gfx::outtextxy(320 - 4 * length, 8, dir_text);
}

void draw_names() {
    int x = first_cell_x, y = first_cell_y;
    // With nothing listed, last is 0 and below first, so no name is drawn.
    for (int slot = list_view.first; slot <= list_view.last; ++slot) {
        gfx::setcolor(slot == list_view.first ? settings.text_colour : settings.bar_colour);
        gfx::outtextxy(x, y, catalogue.names[slot]);
        if (y >= last_cell_y) {
            y = first_cell_y;
            x += cell_width;
        } else {
            y += cell_height;
        }
    }
}

} // namespace

void draw_browser(std::int16_t disk_error_mode) {
    gfx::setactivepage(list_view.page);
    draw_bars(disk_error_mode);
    // The page still holds an older picture, and text drawn over it would leave the old names
    // showing through.
    gfx::setfillstyle(gfx::SOLID_FILL, 0);
    gfx::bar(5, 18, 634, 331);
    gfx::setfillstyle(gfx::SOLID_FILL, settings.bar_colour);
    gfx::bar(10, 28, 112, 38);
    draw_names();
    if (disk_error_mode != 1) {
        // The disk-error redraw runs inside another operation, which keeps its entry.
        list_view.selected = list_view.first;
        list_view.cursor_x = first_cell_x;
        list_view.cursor_y = first_cell_y;
    }
}

void show_browser() {
    gfx::setvisualpage(list_view.page);
    // From here on drawing goes to the page just hidden, not the visible one.
    list_view.page = list_view.page == 0 ? 1 : 0;
}

void redraw_browser() {
    draw_browser(0);
    show_browser();
}

void draw_bars(std::int16_t disk_error_mode) {
    draw_screen_bars(settings.background_colour, settings.bar_colour);
    gfx::setcolor(settings.text_colour);
    gfx::outtextxy(550, 8, screen_label);
    gprintf(3, 335, status_line, arrow_left, arrow_up, arrow_down, arrow_right);
    gfx::outtextxy(11, 8, program_title);
    draw_title_directory(disk_error_mode);
    // Underlines "H[idden]" of the status line.
    if (settings.show_hidden == 1) gfx::line(315, 343, 376, 343);
}

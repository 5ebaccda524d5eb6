/*
 * Draws the browser screen on the page not on view, then shows it. redraw_browser runs the whole
 * sequence: bars and title, cleared list area, names, overlays, page switch. It takes the range of
 * entries from list_view and the colours from settings, and it resets the highlight to the first
 * entry except in a disk-error redraw. The drawing helpers use whichever page is active, so the
 * page must be set before they are called.
 */
#include "browser/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "actions/help.h"
#include "browser/catalogue.h"
#include "control/settings.h"
#include "diskerror/disk_error.h"
#include "platform/dos.h"
#include "platform/gfx.h"

ListView list_view;
char dir_text[60];

namespace {

constexpr char screen_label[] = "ROAMER 1.0";
constexpr char program_title[] = "ROAMER";
constexpr char status_line[] =
    " %c%c%c%c PgUp PgDn F1 D[rive] E[xtension] H[idden] R S F5-F7 F9 Esc";
// Code page 437 arrow glyphs: left, up, down, right.
constexpr int arrow_left = 27, arrow_up = 24, arrow_down = 25, arrow_right = 26;
constexpr int bevel_colours[5] = {8, 7, 15, 7, 8};
// Longer text is cut to 139 characters and the terminator.
constexpr int gprintf_buffer_size = 140;

void draw_title_directory(std::int16_t disk_error_mode) {
    // A critical-error handler may not ask DOS: the title keeps what it showed.
    if (disk_error_mode != 1) dos::getcwd(dir_text, sizeof dir_text);
    dos::strupr(dir_text);
    // Characters are 8 pixels wide, so half the text is 4 per character: six characters start at
    // 320 - 24 = 296.
    int length = static_cast<int>(std::strlen(dir_text));
    gfx::outtextxy(320 - 4 * length, 8, dir_text);
}

void draw_names() {
    int x = first_cell_x, y = first_cell_y;
    // An empty listing has first 1 and last 0, so nothing is drawn.
    for (int slot = list_view.first; slot <= list_view.last; ++slot) {
        // The first entry stands on the highlight bar, which is already filled with the bar
        // colour; in that colour its name would be invisible.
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

void draw_overlays(std::int16_t help_page_1, std::int16_t help_page_2,
                   std::int16_t disk_error_box) {
    if (help_page_1 == 1) draw_help_page_1(settings.text_colour, settings.bar_colour);
    if (help_page_2 == 1) draw_help_page_2(settings.text_colour, settings.bar_colour);
    if (disk_error_box == 1) draw_disk_error_box();
}

} // namespace

void redraw_browser(std::int16_t help_page_1, std::int16_t help_page_2,
                    std::int16_t disk_error_box) {
    // list_view.page names the page to draw next, not the one on view.
    gfx::setactivepage(list_view.page);
    draw_bars(disk_error_box);
    gfx::setfillstyle(gfx::SOLID_FILL, 0);
    // Fits between the bars, which end at row 17 and begin again at 332, and inside the five-pixel
    // frame, so neither is damaged.
    gfx::bar(5, 18, 634, 331);
    gfx::setfillstyle(gfx::SOLID_FILL, settings.bar_colour);
    // The same size as the box paint_cell draws, so the first cursor move can cover it exactly.
    gfx::bar(10, 28, 112, 38);
    draw_names();
    if (disk_error_box != 1) {
        // The disk-error redraw runs inside another operation, which keeps its entry.
        list_view.selected = list_view.first;
        list_view.cursor_x = first_cell_x;
        list_view.cursor_y = first_cell_y;
    }
    draw_overlays(help_page_1, help_page_2, disk_error_box);
    gfx::setvisualpage(list_view.page);
    // Waits only after the page is shown; earlier, the box would still be on the hidden page.
    if (disk_error_box == 1) wait_disk_error_key();
    // The next redraw uses the other page, while cell repaints continue on this one, which stays
    // active.
    list_view.page = list_view.page == 0 ? 1 : 0;
}

void draw_screen_bars(int background_colour, int bar_colour) {
    gfx::setbkcolor(background_colour);
    gfx::setfillstyle(gfx::SOLID_FILL, bar_colour);
    gfx::bar(0, 5, 639, 17);
    gfx::bar(0, 332, 639, 344);
    // The frame grows outwards from here: its fifth rectangle runs from 0, 0 to 639, 349.
    bevel_frame(4, 4, 635, 345);
}

void draw_bars(std::int16_t disk_error_mode) {
    draw_screen_bars(settings.background_colour, settings.bar_colour);
    gfx::setcolor(settings.text_colour);
    gfx::outtextxy(550, 8, screen_label);
    // H[idden] begins at character 39, so at 3 + 8 * 39 = 315, where its underline starts.
    // Changing the text before it, or this x, means moving the line too.
    gprintf(3, 335, status_line, arrow_left, arrow_up, arrow_down, arrow_right);
    gfx::outtextxy(11, 8, program_title);
    draw_title_directory(disk_error_mode);
    // Underlines "H[idden]" of the status line.
    if (settings.show_hidden == 1) gfx::line(315, 343, 376, 343);
}

// Draws in the current colour on the active page; the caller sets both.
void gprintf(std::int16_t x, std::int16_t y, const char* format, ...) {
    char buffer[gprintf_buffer_size];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    gfx::outtextxy(x, y, buffer);
}

void bevel_frame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
    for (int i = 0; i < 5; ++i) {
        gfx::setcolor(bevel_colours[i]);
        gfx::rectangle(left - i, top - i, right + i, bottom + i);
    }
}

/*
 * Shows a text file a screen at a time. The whole file is read into the shared text_viewer table
 * and closed, then a key loop moves top_line and redraws only when it has moved. Each redraw goes
 * to the drawing page not yet shown, makes it visible and flips viewer_page between 0 and 1 for
 * the next one.
 */
#include "actions/viewer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "actions/viewer_load.h"
#include "browser/drawing.h"
#include "control/keys.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr char viewer_label[] = "ROAMER 1.0";
constexpr char viewer_status[] = " PgUp PgDn Esc";
constexpr char viewer_title[] = "VUVADORAZA";

constexpr int key_esc = 27;
constexpr int key_page_up = 73;   // also 'I'
constexpr int key_page_down = 81; // also 'Q'

// The table is paged on its own: the file is closed before anything is drawn.
bool load_file(const char* name) {
    int handle = dos::open(name, dos::O_RDONLY);
    if (handle < 0) return false;
    std::FILE* stream = dos::fdopen(handle, "r");
    if (stream == nullptr) {
        // Without a stream nothing else will close the handle.
        dos::close(handle);
        return false;
    }
    text_viewer.line_count = static_cast<std::int16_t>(load_viewer_lines(stream));
    std::fclose(stream);
    dos::close(handle); // the stream owned it: this touches nothing
    return true;
}

bool page_up() {
    if (text_viewer.top_line == 0) return false;
    int top = text_viewer.top_line - viewer_lines_per_screen;
    text_viewer.top_line = static_cast<std::int16_t>(top < 0 ? 0 : top);
    return true;
}

bool page_down() {
    // Stops once the last line is on screen. With line_count 60 the top goes 0, 27, 54 and stays,
    // as 54 is not below 33.
    if (text_viewer.top_line >= text_viewer.line_count - viewer_lines_per_screen) return false;
    text_viewer.top_line =
        static_cast<std::int16_t>(text_viewer.top_line + viewer_lines_per_screen);
    return true;
}

} // namespace

int view_text_file(const char* name, int text_colour, int bar_colour, int background_colour,
                   int page) {
    // Must come before loading: the loader copies characters without a terminator, so these zeros
    // end each string.
    blank_viewer_lines();
    if (!load_file(name)) return page;
    text_viewer.text_colour = static_cast<std::int16_t>(text_colour);
    text_viewer.bar_colour = static_cast<std::int16_t>(bar_colour);
    text_viewer.background_colour = static_cast<std::int16_t>(background_colour);
    text_viewer.viewer_page = static_cast<std::int16_t>(page);
    text_viewer.top_line = 0;
    draw_viewer_page(name);
    for (;;) {
        int key = std::toupper(dos::getch());
        // The last draw already flipped viewer_page, so the caller gets the page that is not on
        // display.
        if (key == key_esc) return text_viewer.viewer_page;
        bool moved = (key == key_page_up && page_up()) || (key == key_page_down && page_down());
        if (moved) draw_viewer_page(name);
    }
}

void draw_viewer_page(const char* name) {
    gfx::setactivepage(text_viewer.viewer_page);
    draw_viewer_bars(name);
    gfx::setfillstyle(gfx::SOLID_FILL, text_viewer.background_colour);
    gfx::bar(5, 21, 634, 330);
    gfx::setcolor(text_viewer.text_colour);
    for (int k = 0; k < viewer_lines_per_screen; ++k) {
        int line = text_viewer.top_line + k;
        // The bound is inclusive because a load stopped at slot 700 returns 700 with that slot
        // filled; after a shorter load the extra slot is blank. From top 675 it cuts off k = 26,
        // which would be slot 701.
        if (line <= text_viewer.line_count) gprintf(10, 29 + 11 * k, "%s", text_viewer.lines[line]);
    }
    gfx::setvisualpage(text_viewer.viewer_page);
    text_viewer.viewer_page = static_cast<std::int16_t>(1 - text_viewer.viewer_page);
    flush_keys(); // keys pressed while the screen was drawn are dropped
}

void draw_viewer_bars(const char* name) {
    draw_screen_bars(text_viewer.background_colour, text_viewer.bar_colour);
    gfx::setcolor(text_viewer.text_colour);
    gfx::outtextxy(551, 8, viewer_label);
    gfx::outtextxy(3, 335, viewer_status);
    gfx::outtextxy(11, 8, viewer_title);
    char upper[16] = {};
    std::strncpy(upper, name, sizeof upper - 1);
    dos::strupr(upper);
    int n = static_cast<int>(std::strlen(upper));
    // Centres the name on x 320 at 9 pixels a character: 10 characters start at 275.
    gfx::outtextxy(320 - 9 * n / 2, 8, upper);
}

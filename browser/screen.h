// The browser screen: title and status bars, the five-column grid of up to
// 100 names with one highlighted, and the bevel frame; drawn on the hidden
// page and then shown.
#pragma once

#include <cstdint>

struct ListView {
    std::int16_t first;    // slot in the first cell: 1, 101, 201, 301 or 401
    std::int16_t last;     // slot in the last occupied cell; 0 when nothing is listed
    std::int16_t selected; // slot of the highlighted entry
    std::int16_t cursor_x; // x of the highlighted cell's text: 12 + 130 * column
    std::int16_t cursor_y; // y of the highlighted cell's text: 30 + 15 * row
    std::int16_t page;     // page the next full redraw draws on (the hidden one)
};

extern ListView list_view;
extern char dir_text[60]; // the current directory as last read, shown in the title

inline constexpr int cell_width = 130;
inline constexpr int cell_height = 15;
inline constexpr int first_cell_x = 12;
inline constexpr int first_cell_y = 30;
inline constexpr int last_cell_y = 315;
inline constexpr int screen_entries = 100;

// Each overlay is drawn when its argument is 1.
void redraw_browser(std::int16_t help_page_1, std::int16_t help_page_2,
                    std::int16_t disk_error_box);
void draw_bars(std::int16_t disk_error_mode);
// What the browser and the viewer share: the background colour, the title
// and status bars in the bar colour, and the frame around the screen.
void draw_screen_bars(int background_colour, int bar_colour);
// Formatted text at a pixel position in the current colour.
void gprintf(std::int16_t x, std::int16_t y, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Five rectangles around the given one in 8, 7, 15, 7, 8; leaves colour 8.
void bevel_frame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);

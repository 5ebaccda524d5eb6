// Which part of the catalogue the browser shows and where its highlight
// stands: the grid of five columns of twenty names.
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

inline constexpr int cell_width = 130;
inline constexpr int cell_height = 15;
inline constexpr int first_cell_x = 12;
inline constexpr int first_cell_y = 30;
inline constexpr int last_cell_y = 315;
inline constexpr int screen_entries = 100;

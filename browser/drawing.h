// The drawing kit every screen uses: formatted text, the bevel frame and the
// bars around a full screen.
#pragma once

#include <cstdint>

// Formatted text at a pixel position in the current colour.
void gprintf(std::int16_t x, std::int16_t y, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Five rectangles around the given one in 8, 7, 15, 7, 8; leaves colour 8.
void bevel_frame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
// What the browser and the viewer share: the background colour, the title
// and status bars in the bar colour, and the frame around the screen.
void draw_screen_bars(int background_colour, int bar_colour);

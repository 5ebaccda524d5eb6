/*
 * Draws formatted text, bevelled frames and screen bars straight through gfx, leaving its colour
 * and fill settings changed for whatever draws next.
 */
#include "browser/drawing.h"

#include <cstdarg>
#include <cstdio>

#include "platform/gfx.h"

namespace {

constexpr int bevel_colours[5] = {8, 7, 15, 7, 8};
constexpr int gprintf_buffer_size = 140;

} // namespace

void gprintf(std::int16_t x, std::int16_t y, const char* format, ...) {
    char buffer[gprintf_buffer_size];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 139 characters is cut off, with the terminator kept.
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

void draw_screen_bars(int background_colour, int bar_colour) {
    gfx::setbkcolor(background_colour);
    gfx::setfillstyle(gfx::SOLID_FILL, bar_colour);
    gfx::bar(0, 5, 639, 17);
    gfx::bar(0, 332, 639, 344);
    // Drawn last, over the bar ends; growing four pixels outward, it reaches 0,0 and 639,349.
    bevel_frame(4, 4, 635, 345);
}

// What the graphics screen shows, for the rooms that start and end programs
// and for tests: the pages, the page on view, the colours.
#pragma once

#include <cstdint>

namespace gfx {

// The pixels of a page (640x350 colour numbers, row by row).
const std::uint8_t* page_pixels(int page);
int visual_page();
int background_colour();
const std::uint8_t* palette_rgb(); // 16 x (r, g, b)
bool graphics_on();
// Bumped by every change to what is on view.
unsigned long view_generation();

} // namespace gfx

// The machine's screen as the graphics calls see it: initgraph switches it
// to graphics mode, closegraph back to text mode. The window itself belongs
// to the screen process and outlives every program.
#pragma once

#include <cstdint>

namespace video {

// Graphics mode on the screen: 0, or gfx::grNotDetected without a window.
int open();
// Text mode again: the cells cleared, the cursor at the top left.
void close();

} // namespace video

namespace gfx {

// What the screen shows: the pixels of a page (640x350 colour numbers,
// row by row), which page is on view, the background colour, the palette.
const std::uint8_t* page_pixels(int page);
int visual_page();
int background_colour();
const std::uint8_t* palette_rgb(); // 16 x (r, g, b)
bool graphics_on();
// Bumped by every change to what is on view.
unsigned long view_generation();

} // namespace gfx

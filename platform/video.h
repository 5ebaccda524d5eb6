// The display behind the graphics screen: the window or the headless
// framebuffer, chosen by the machine file at start.
#pragma once

#include <cstdint>

namespace video {

// Opens the display for initgraph: 0, or gfx::grNotDetected.
int open();
void close();
// A poll or delay: shows what changed on the page on view (at most once a
// display frame) and takes the window's events into the type-ahead buffer.
// wait lets it block for the next event, a few ms at most.
void pump(bool wait);
// Whatever is pending is shown now (before a blocking wait).
void flush();

} // namespace video

namespace gfx {

// What the display shows: the pixels of a page (640x350 colour numbers,
// row by row), which page is on view, the background colour, the palette.
const std::uint8_t* page_pixels(int page);
int visual_page();
int background_colour();
const std::uint8_t* palette_rgb(); // 16 x (r, g, b)
bool graphics_on();
// Bumped by every change to the page on view; the display compares it.
unsigned long view_generation();

} // namespace gfx

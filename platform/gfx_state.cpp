// The screen's state: pages, colours, and what the display reads of it.
#include <cstring>
#include <string>

#include "platform/gfx_internal.h"
#include "platform/keyboard.h"
#include "platform/trace.h"
#include "platform/video.h"

namespace gfx {

namespace internal {

// One object holds it all: both pages, the active and visual page numbers, the colours, the driver
// and the change counter.
Screen screen;

void note_view_change() {
    // Only a difference matters: a reader keeps the last number from view_generation and compares
    // it with the next.
    ++screen.generation;
}

void note_drawing() {
    keyboard::note_activity();
    // Pixels drawn on the page out of view do not count as a change; setvisualpage counts one when
    // it brings a page into view.
    if (screen.active_page == screen.visual_page) note_view_change();
}

void start_framebuffer(const DriverData& driver) {
    // The driver is copied whole, so palette_rgb reads this copy and not the caller's object.
    screen.driver = driver;
    std::memset(screen.pages, 0, sizeof screen.pages);
    screen.active_page = 0;
    screen.visual_page = 0;
    screen.colour = 15;
    screen.fill_colour = 15;
    screen.background = 0;
    // Counted once, after every field has its starting value.
    note_view_change();
}

} // namespace internal

using internal::screen;

namespace {
bool is_page(int page) {
    return page == 0 || page == 1;
}
} // namespace

void setactivepage(int page) {
    machine::trace_event("setactivepage " + std::to_string(page));
    if (is_page(page)) screen.active_page = page;
}

void setvisualpage(int page) {
    machine::trace_event("setvisualpage " + std::to_string(page));
    // A bad number is traced, but neither the visual page nor the counter moves.
    if (!is_page(page)) return;
    screen.visual_page = page;
    internal::note_view_change();
}

void setbkcolor(int colour) {
    // Pixels of colour 0 stay 0 in the pages; only this field changes, so the view change is
    // counted by hand.
    screen.background = internal::colour_number(colour);
    internal::note_view_change();
}

void setcolor(int colour) {
    screen.colour = internal::colour_number(colour);
}

// Only the solid pattern is drawn; the program uses no other.
void setfillstyle(int, int colour) {
    screen.fill_colour = internal::colour_number(colour);
}

int getpixel_on_page(int page, int x, int y) {
    // The page is checked along with the point, since all three index the array. Outside gives 0,
    // the same value as a pixel of colour 0.
    if (!is_page(page) || x < 0 || x >= screen_width || y < 0 || y >= screen_height) return 0;
    return screen.pages[page][y][x];
}

int getpixel(int x, int y) {
    return getpixel_on_page(screen.active_page, x, y);
}

const std::uint8_t* page_pixels(int page) {
    // A number other than 0 or 1 gives page 0, never a null pointer.
    return &screen.pages[is_page(page) ? page : 0][0][0];
}
int visual_page() {
    return screen.visual_page;
}
int background_colour() {
    return screen.background;
}
// Before a driver is loaded the display still needs colours: the standard ones.
const std::uint8_t* palette_rgb() {
    // A size of 0 marks that no driver is loaded. A pointer taken then stays on the standard
    // palette after a driver starts, so it has to be fetched again.
    return screen.driver.size ? screen.driver.palette : bgi::standard_palette;
}
bool graphics_on() {
    return screen.on;
}
unsigned long view_generation() {
    return screen.generation;
}

} // namespace gfx

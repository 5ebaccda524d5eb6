// The screen's state: pages, colours, and what the display reads of it.
#include <cstring>
#include <string>

#include "platform/gfx/internal.h"
#include "platform/gfx/view.h"
#include "platform/link/screen_link.h"
#include "platform/session/clock.h"
#include "platform/session/trace.h"

namespace gfx {

namespace internal {

Drawing drawing;

void note_view_change() {
    screen_link::notify_change();
}

// Drawing on the hidden page counts as activity but sends no notice: with page 1 active and page 0
// on view, the display hears nothing until setvisualpage(1).
void note_drawing() {
    machine::note_activity();
    if (drawing.active_page == ::screen::shared().visual_page) note_view_change();
}

// Copies the driver, so the caller's may go afterwards. drawing.on is left alone; open_driver sets
// it once the display has opened.
void start_framebuffer(const DriverData& driver) {
    drawing.driver = driver;
    ::screen::Shared& shown = ::screen::shared();
    std::memset(shown.pages, 0, sizeof shown.pages);
    std::memcpy(shown.palette, driver.palette, sizeof shown.palette);
    shown.visual_page = 0;
    shown.background = 0;
    drawing.active_page = 0;
    drawing.colour = 15;
    drawing.fill_colour = 15;
    note_view_change();
}

} // namespace internal

using internal::drawing;

namespace {
bool is_page(int page) {
    return page == 0 || page == 1;
}
} // namespace

// A number other than 0 or 1 is still traced but leaves the active page unchanged, which keeps
// active_row inside the two pages.
void setactivepage(int page) {
    machine::trace_event("setactivepage " + std::to_string(page));
    if (is_page(page)) drawing.active_page = page;
}

void setvisualpage(int page) {
    machine::trace_event("setvisualpage " + std::to_string(page));
    if (!is_page(page)) return;
    ::screen::shared().visual_page = static_cast<std::uint8_t>(page);
    internal::note_view_change();
}

// No pixel changes here, so the display has to be told separately. Only the low four bits count:
// 17 sets colour 1.
void setbkcolor(int colour) {
    ::screen::shared().background = static_cast<std::uint8_t>(internal::colour_number(colour));
    internal::note_view_change();
}

void setcolor(int colour) {
    drawing.colour = internal::colour_number(colour);
}

// Only the solid pattern is drawn; the program uses no other.
void setfillstyle(int, int colour) {
    drawing.fill_colour = internal::colour_number(colour);
}

// Off the screen or on a wrong page the result is 0, the same as a pixel of colour 0.
int getpixel_on_page(int page, int x, int y) {
    if (!is_page(page) || x < 0 || x >= screen_width || y < 0 || y >= screen_height) return 0;
    return internal::pages()[page][y][x];
}

int getpixel(int x, int y) {
    return getpixel_on_page(drawing.active_page, x, y);
}

// Points at 640 x 350 = 224000 bytes, row after row without gaps; a wrong page number gives page
// 0.
const std::uint8_t* page_pixels(int page) {
    return &internal::pages()[is_page(page) ? page : 0][0][0];
}
int visual_page() {
    return ::screen::shared().visual_page;
}
int background_colour() {
    return ::screen::shared().background;
}
const std::uint8_t* palette_rgb() {
    return ::screen::shared().palette;
}
bool graphics_on() {
    return drawing.on;
}
// With acquire order, screen reads that follow this load can't move ahead of it, so load the
// generation first and the pixels after.
unsigned long view_generation() {
    return ::screen::shared().generation.load(std::memory_order_acquire);
}

} // namespace gfx

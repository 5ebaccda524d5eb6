// Filled and outlined rectangles and clearing the page, clipped to the screen.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gfx/internal.h"

namespace gfx {

using internal::active_row;
using internal::drawing;

namespace {

// A rectangle with its corners in order and cut to the screen; empty when
// nothing of it is on the screen.
struct Span {
    int left, top, right, bottom;
    bool empty() const { return left > right || top > bottom; }
};

Span clipped(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return {std::max(left, 0), std::max(top, 0), std::min(right, screen_width - 1),
            std::min(bottom, screen_height - 1)};
}

void fill(const Span& area, int colour) {
    if (area.empty()) return;
    const std::size_t width = area.right - area.left + 1;
    for (int y = area.top; y <= area.bottom; ++y)
        std::memset(active_row(y) + area.left, colour, width);
}

bool on_screen(int value, int limit) {
    return value >= 0 && value < limit;
}

// Column x from row top to row bottom, both already on the screen.
void column(int x, int top, int bottom, int colour) {
    if (!on_screen(x, screen_width)) return;
    // Stepped by pointer: a byte store could alias the screen's page number.
    std::uint8_t* at = active_row(top) + x;
    for (int y = top; y <= bottom; ++y, at += screen_width) *at = colour;
}

} // namespace

void bar(int left, int top, int right, int bottom) {
    internal::note_drawing();
    fill(clipped(left, top, right, bottom), drawing.fill_colour);
}

void rectangle(int left, int top, int right, int bottom) {
    internal::note_drawing();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const Span area = clipped(left, top, right, bottom);
    if (area.empty()) return;
    const int colour = drawing.colour;
    if (on_screen(top, screen_height)) fill({area.left, top, area.right, top}, colour);
    if (on_screen(bottom, screen_height)) fill({area.left, bottom, area.right, bottom}, colour);
    column(left, area.top, area.bottom, colour);
    column(right, area.top, area.bottom, colour);
}

void cleardevice() {
    internal::note_drawing();
    std::memset(internal::pages()[drawing.active_page], 0, sizeof(internal::Page));
}

} // namespace gfx

// Lines and elliptic arcs, clipped to the screen without changing which
// pixels of the unclipped figure are drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/gfx/internal.h"

namespace gfx {

using internal::active_row;
using internal::drawing;

namespace {

using Wide = std::int64_t;

// One line walked along its longer (major) axis.
struct Walk {
    Wide major0, minor0; // start point
    Wide steps;          // |major delta|: steps + 1 pixels in all
    Wide minor_delta;    // |minor delta|, at most steps
    int major_sign, minor_sign;
    bool x_major;
    int major_limit, minor_limit; // screen size along each axis
};

int sign(Wide value) {
    return value < 0 ? -1 : 1;
}

Walk make_walk(Wide x1, Wide y1, Wide x2, Wide y2) {
    const Wide dx = x2 - x1, dy = y2 - y1;
    if (std::abs(dx) >= std::abs(dy))
        return {x1,       y1,   std::abs(dx), std::abs(dy), sign(dx),
                sign(dy), true, screen_width, screen_height};
    return {y1,       x1,    std::abs(dy),  std::abs(dx), sign(dy),
            sign(dx), false, screen_height, screen_width};
}

// The steps i whose major coordinate is on the screen, or lo > hi.
void visible_steps(const Walk& w, Wide& lo, Wide& hi) {
    if (w.major_sign > 0) {
        lo = std::max<Wide>(0, -w.major0);
        hi = std::min<Wide>(w.steps, w.major_limit - 1 - w.major0);
    } else {
        lo = std::max<Wide>(0, w.major0 - (w.major_limit - 1));
        hi = std::min<Wide>(w.steps, w.major0);
    }
}

void plot(const Walk& w, Wide major, Wide minor, std::uint8_t colour) {
    if (minor < 0 || minor >= w.minor_limit) return;
    if (w.x_major)
        active_row(static_cast<int>(minor))[major] = colour;
    else
        active_row(static_cast<int>(major))[minor] = colour;
}

// Step i is at minor offset m = round(i * minor_delta / steps), a half rounded
// up, i.e. away from the start. remainder keeps 2*i*minor_delta + steps -
// 2*steps*m, which stays in [0, 2*steps).
void walk_line(const Walk& w) {
    Wide lo, hi;
    visible_steps(w, lo, hi);
    if (lo > hi) return;
    const std::uint8_t colour = static_cast<std::uint8_t>(drawing.colour);
    if (w.steps == 0) return plot(w, w.major0, w.minor0, colour);
    const __int128 numerator = __int128{2} * lo * w.minor_delta + w.steps;
    Wide offset = static_cast<Wide>(numerator / (2 * w.steps));
    Wide remainder = static_cast<Wide>(numerator % (2 * w.steps));
    for (Wide i = lo; i <= hi; ++i) {
        plot(w, w.major0 + w.major_sign * i, w.minor0 + w.minor_sign * offset, colour);
        remainder += 2 * w.minor_delta;
        if (remainder >= 2 * w.steps) {
            ++offset;
            remainder -= 2 * w.steps;
        }
    }
}

// cos of a whole number of degrees, exact where the value is 0, +-1/2 or +-1:
// only there can r cos d fall exactly halfway between two pixels, and the
// rounding must see the exact half.
double degree_cos(Wide degrees) {
    const int angle = static_cast<int>((degrees % 360 + 360) % 360);
    switch (angle) {
    case 0: return 1.0;
    case 60:
    case 300: return 0.5;
    case 90:
    case 270: return 0.0;
    case 120:
    case 240: return -0.5;
    case 180: return -1.0;
    }
    return std::cos(angle * std::numbers::pi / 180.0);
}

double degree_sin(Wide degrees) {
    return degree_cos(90 - degrees);
}

// Far-off points are held at the ends of int; they are off the screen either way.
int to_int(double value) {
    constexpr double low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, low, high));
}

} // namespace

namespace internal {
void draw_line(int x1, int y1, int x2, int y2) {
    walk_line(make_walk(x1, y1, x2, y2));
}
} // namespace internal

void line(int x1, int y1, int x2, int y2) {
    internal::note_drawing();
    internal::draw_line(x1, y1, x2, y2);
}

void ellipse(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius) {
    internal::note_drawing();
    // Past a full turn the points repeat, so a longer arc draws the same pixels.
    const Wide last = std::min<Wide>(end_angle, Wide{start_angle} + 360);
    int previous_x = 0, previous_y = 0;
    for (Wide d = start_angle; d <= last; ++d) {
        // Round the offset, not the point: halves go away from the centre.
        const int px = to_int(x + std::round(x_radius * degree_cos(d)));
        const int py = to_int(y - std::round(y_radius * degree_sin(d)));
        if (d == start_angle)
            internal::draw_line(px, py, px, py);
        else
            internal::draw_line(previous_x, previous_y, px, py);
        previous_x = px;
        previous_y = py;
    }
}

} // namespace gfx

// The window's size and the picture's place in it, as plain arithmetic.
#pragma once

#include <optional>

namespace screen_process {

struct Size {
    int width = 0, height = 0;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The sizes of a window manager's frame around the window's picture.
struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The largest whole scale (at least 1) at which logical, times the scale,
// plus the frame fits the usable area.
int whole_scale(Size usable, Frame frame, Size logical);

// The largest rectangle of logical's shape inside window, centred: the rest
// is black bars.
Rect letterbox(Size window, Size logical);

// The picture's pixel under a window's point, for a picture of the size
// given shown stretched over box; nothing over the bars around it.
std::optional<Point> picture_point(Rect box, Size picture, Point point);

} // namespace screen_process

#include "platform/screen_process/geometry.h"

#include <algorithm>

namespace screen_process {

int whole_scale(Size usable, Frame frame, Size logical) {
    if (logical.width <= 0 || logical.height <= 0) return 1;
    int across = (usable.width - frame.left - frame.right) / logical.width;
    int down = (usable.height - frame.top - frame.bottom) / logical.height;
    return std::max(1, std::min(across, down));
}

Rect letterbox(Size window, Size logical) {
    if (logical.width <= 0 || logical.height <= 0) return {};
    // Compare the shapes in integers: window wider than logical means bars
    // left and right.
    long wide = long{window.width} * logical.height;
    long tall = long{window.height} * logical.width;
    Rect picture;
    if (wide > tall) {
        picture.height = window.height;
        picture.width = static_cast<int>(tall / logical.height);
    } else {
        picture.width = window.width;
        picture.height = static_cast<int>(wide / logical.width);
    }
    picture.x = (window.width - picture.width) / 2;
    picture.y = (window.height - picture.height) / 2;
    return picture;
}

std::optional<Point> picture_point(Rect box, Size picture, Point point) {
    if (point.x < box.x || point.y < box.y || point.x >= box.x + box.width ||
        point.y >= box.y + box.height || picture.width <= 0 || picture.height <= 0)
        return std::nullopt;
    // The pixel whose stretched cell holds the point, as nearest scaling
    // draws it: a point inside the box is always inside the picture.
    int x = static_cast<int>(long{point.x - box.x} * picture.width / box.width);
    int y = static_cast<int>(long{point.y - box.y} * picture.height / box.height);
    return Point{x, y};
}

} // namespace screen_process

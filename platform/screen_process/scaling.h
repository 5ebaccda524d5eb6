// Nearest-pixel scaling of a part of a picture into the window's pixels, as
// plain arithmetic over 32-bit pixels: only what changed is scaled again.
#pragma once

#include <cstdint>

#include "platform/screen_process/geometry.h"

namespace screen_process {

// 32-bit pixels, rows pitch bytes apart.
struct Pixels {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;
    Size size;
};

// The rectangle of the window that shows the picture's part when the
// picture (of size picture) is stretched over box: the window's pixels whose
// nearest picture pixel lies inside the part. Empty for an empty part.
Rect scaled_part(Rect box, Size picture, Rect part);

// The part of from (clipped to it) stretched as from is over box into to,
// at scaled_part's place; nothing outside it is written.
void scale_part(const Pixels& from, Rect part, Rect box, const Pixels& to);

} // namespace screen_process

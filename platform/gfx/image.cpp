// Saving a rectangle of the active page and putting it back. The buffer is a
// 16-bit little-endian width and height, then the pixels row by row; pixels
// off the screen are kept as 0 and never put back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/gfx/internal.h"

namespace gfx {

using internal::active_row;

namespace {

using Wide = std::int64_t;
constexpr std::size_t header_bytes = 4;
// Keeps the buffer size inside unsigned; any rectangle of the screen fits.
constexpr Wide max_side = 32767;

struct Box {
    Wide left, top, width, height;
    bool valid() const { return width <= max_side && height <= max_side; }
};

Box box(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return {left, top, Wide{right} - left + 1, Wide{bottom} - top + 1};
}

// The columns of row span [left, left + width) that are on the screen.
bool visible_columns(Wide left, Wide width, Wide& from, Wide& to) {
    from = std::max<Wide>(left, 0);
    to = std::min<Wide>(left + width, screen_width);
    return from < to;
}

bool row_on_screen(Wide y) {
    return y >= 0 && y < screen_height;
}

} // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    const Box b = box(left, top, right, bottom);
    return b.valid() ? static_cast<unsigned>(header_bytes + b.width * b.height) : 0;
}

void getimage(int left, int top, int right, int bottom, void* buffer) {
    const Box b = box(left, top, right, bottom);
    if (buffer == nullptr || !b.valid()) return;
    auto* out = static_cast<std::uint8_t*>(buffer);
    out[0] = b.width & 0xFF;
    out[1] = b.width >> 8 & 0xFF;
    out[2] = b.height & 0xFF;
    out[3] = b.height >> 8 & 0xFF;
    std::uint8_t* pixels = out + header_bytes;
    std::memset(pixels, 0, b.width * b.height);
    Wide from, to;
    if (!visible_columns(b.left, b.width, from, to)) return;
    for (Wide row = 0; row < b.height; ++row) {
        const Wide y = b.top + row;
        if (!row_on_screen(y)) continue;
        std::memcpy(pixels + row * b.width + (from - b.left),
                    active_row(static_cast<int>(y)) + from, to - from);
    }
}

// Only a plain copy: the program puts back what it saved and nothing else.
void putimage(int left, int top, const void* buffer, int) {
    internal::note_drawing();
    if (buffer == nullptr) return;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    const Wide width = in[0] | in[1] << 8, height = in[2] | in[3] << 8;
    const std::uint8_t* pixels = in + header_bytes;
    Wide from, to;
    if (!visible_columns(left, width, from, to)) return;
    for (Wide row = 0; row < height; ++row) {
        const Wide y = top + row;
        if (!row_on_screen(y)) continue;
        std::memcpy(active_row(static_cast<int>(y)) + from, pixels + row * width + (from - left),
                    to - from);
    }
}

} // namespace gfx

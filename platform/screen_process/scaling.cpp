#include "platform/screen_process/scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace screen_process {

namespace {

// The first of the box's pixels whose nearest source pixel (as
// picture_point finds it: offset * source / box) is at least source_at.
int first_shown(int source_at, int source, int box) {
    return static_cast<int>((long{source_at} * box + source - 1) / source);
}

Rect clipped(Rect part, Size size) {
    int left = std::max(0, part.x), top = std::max(0, part.y);
    int right = std::min(size.width, part.x + part.width);
    int bottom = std::min(size.height, part.y + part.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

std::uint32_t* row_at(const Pixels& pixels, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * pixels.pitch);
}

// Each pixel written times over: the common whole scales get loops of
// their own, which the compiler makes wide.
template <int times> void widen_by(const std::uint32_t* from, int count, std::uint32_t* to) {
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < times; ++j) to[i * times + j] = from[i];
}

void widen(const std::uint32_t* from, int count, int times, std::uint32_t* to) {
    switch (times) {
    case 1: std::memcpy(to, from, static_cast<std::size_t>(count) * 4); return;
    case 2: widen_by<2>(from, count, to); return;
    case 3: widen_by<3>(from, count, to); return;
    case 4: widen_by<4>(from, count, to); return;
    default:
        for (int i = 0; i < count * times; ++i) to[i] = from[i / times];
    }
}

// Whole source pixels a row, or 0: the target's columns are each a source
// pixel times over, the first a source pixel's first.
int whole_times(const Pixels& from, Rect inside, Rect box) {
    if (box.width % from.size.width != 0) return 0;
    int times = box.width / from.size.width;
    return (inside.x - box.x) % times == 0 && inside.width % times == 0 ? times : 0;
}

} // namespace

Rect scaled_part(Rect box, Size picture, Rect part) {
    part = clipped(part, picture);
    if (part.width == 0 || box.width <= 0 || box.height <= 0) return {};
    int left = first_shown(part.x, picture.width, box.width);
    int right = first_shown(part.x + part.width, picture.width, box.width);
    int top = first_shown(part.y, picture.height, box.height);
    int bottom = first_shown(part.y + part.height, picture.height, box.height);
    if (right <= left || bottom <= top) return {};
    return {box.x + left, box.y + top, right - left, bottom - top};
}

void scale_part(const Pixels& from, Rect part, Rect box, const Pixels& to) {
    part = clipped(part, from.size);
    // Only the window's pixels inside it are written, whatever box says.
    Rect target = scaled_part(box, from.size, part);
    Rect inside = clipped(target, to.size);
    if (inside.width == 0) return;
    // The source column of each target column, worked out once.
    int times = whole_times(from, inside, box);
    static std::vector<int> columns;
    columns.resize(times ? 0 : static_cast<std::size_t>(inside.width));
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = static_cast<int>(long{inside.x + static_cast<int>(i) - box.x} *
                                      from.size.width / box.width);
    std::size_t row_bytes = static_cast<std::size_t>(inside.width) * 4;
    int last_source = -1;
    for (int y = inside.y; y < inside.y + inside.height; ++y) {
        int source = static_cast<int>(long{y - box.y} * from.size.height / box.height);
        std::uint32_t* row = row_at(to, y) + inside.x;
        // Rows of the same source row are copies of the first one made.
        if (source == last_source) {
            std::memcpy(row, row_at(to, y - 1) + inside.x, row_bytes);
            continue;
        }
        const std::uint32_t* pixels = row_at(from, source);
        if (times)
            widen(pixels + (inside.x - box.x) / times, inside.width / times, times, row);
        else
            for (int i = 0; i < inside.width; ++i) row[i] = pixels[columns[i]];
        last_source = source;
    }
}

} // namespace screen_process

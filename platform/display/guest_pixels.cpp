/*
 * Turns a rectangle of the shared guest picture into 32-bit pixels, with 0xFF in the top byte,
 * then red, green and blue. A caller takes the layout with format_of, tests it with format_fits
 * and passes that same copy to the conversion, so the bounds that were tested are the ones used
 * even if the shared fields change meanwhile. convert_part clips the rectangle and then goes
 * through the palette or the colour masks. The picture's sequence count is not read here, so
 * noticing a frame that changed during the copy is left to the caller.
 */
#include "platform/display/guest_pixels.h"

#include <bit>
#include <cstddef>

namespace guest_pixels {

namespace {

// One colour of a pixel: its bits, and their levels as 0-255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, drop = 0; // drop: bits beyond 8, the lowest, left out
    // Indexed by the channel's value after shift and drop.
    std::uint8_t levels[256] = {};
};

// Mask 0xF800 gives shift 11, 5 bits, drop 0 and top 31; a 10-bit mask gives drop 2 and top 255.
// The bit count is the field's width only when the mask's bits are adjacent.
Channel channel_of(std::uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    // A zero mask would make the shift 32, undefined for a 32-bit value; returning here leaves all
    // levels 0, so the channel reads as black.
    if (mask == 0) return channel;
    channel.shift = std::countr_zero(mask);
    int bits = std::popcount(mask >> channel.shift);
    channel.drop = bits > 8 ? bits - 8 : 0;
    std::uint32_t top = (1u << (bits - channel.drop)) - 1;
    // 5 bits of 31 are 255, 16 of 31 are 131: the whole range, rounded down.
    for (std::uint32_t value = 0; value <= top; ++value)
        channel.levels[value] = static_cast<std::uint8_t>(value * 255 / top);
    return channel;
}

// With mask 0x07E0, pixel 0x0400 gives 32 of 63, hence level 129.
std::uint32_t level(const Channel& channel, std::uint32_t pixel) {
    return channel.levels[((pixel & channel.mask) >> channel.shift) >> channel.drop];
}

// Bytes 0x34, 0x12 give 0x1234. Going byte by byte lets 3-byte pixels start at any address.
std::uint32_t pixel_at(const std::uint8_t* bytes, std::uint32_t count) {
    std::uint32_t pixel = 0;
    for (std::uint32_t i = 0; i < count; ++i) pixel |= std::uint32_t{bytes[i]} << (8 * i);
    return pixel; // little-endian, as DOSBox keeps its surface here
}

std::uint32_t* row_of(std::uint8_t* target, int pitch, std::uint32_t y) {
    // Widened before multiplying, since an unsigned 32-bit product could wrap.
    return reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * pitch);
}

// The part's first source byte of row y.
const std::uint8_t* source_at(const guest_picture& picture, const GuestFormat& format,
                              const guest_bounds& part, std::uint32_t y) {
    return picture.pixels + std::size_t{y} * format.pitch +
           std::size_t{part.left} * format.bytes_per_pixel;
}

void convert_palette(const guest_picture& picture, const GuestFormat& format,
                     const guest_bounds& part, std::uint8_t* target, int target_pitch) {
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* rgb = picture.palette[i];
        colours[i] =
            0xFF000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
    std::uint32_t width = part.right - part.left;
    for (std::uint32_t y = part.top; y < part.bottom; ++y) {
        const std::uint8_t* source = source_at(picture, format, part, y);
        // The target holds only the part: its first row is part.top, its first pixel part.left.
        std::uint32_t* row = row_of(target, target_pitch, y - part.top);
        for (std::uint32_t x = 0; x < width; ++x) row[x] = colours[source[x]];
    }
}

void convert_masks(const guest_picture& picture, const GuestFormat& format,
                   const guest_bounds& part, std::uint8_t* target, int target_pitch) {
    // The tables are built once per call, leaving three lookups and no division for each pixel.
    Channel red = channel_of(format.red_mask), green = channel_of(format.green_mask),
            blue = channel_of(format.blue_mask);
    std::uint32_t size = format.bytes_per_pixel;
    std::uint32_t width = part.right - part.left;
    for (std::uint32_t y = part.top; y < part.bottom; ++y) {
        const std::uint8_t* source = source_at(picture, format, part, y);
        std::uint32_t* row = row_of(target, target_pitch, y - part.top);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t pixel = pixel_at(source + x * size, size);
            row[x] = 0xFF000000u | level(red, pixel) << 16 | level(green, pixel) << 8 |
                     level(blue, pixel);
        }
    }
}

} // namespace

GuestFormat format_of(const guest_picture& picture) {
    return {picture.width,    picture.height,     picture.pitch,    picture.bytes_per_pixel,
            picture.red_mask, picture.green_mask, picture.blue_mask};
}

// Width is limited before it is multiplied, so the row size is at most 4096; pitch has no such
// limit, so its product is taken in size_t.
bool format_fits(const GuestFormat& format) {
    return format.width > 0 && format.height > 0 && format.width <= GUEST_MAX_WIDTH &&
           format.height <= GUEST_MAX_HEIGHT && format.bytes_per_pixel >= 1 &&
           format.bytes_per_pixel <= GUEST_MAX_BYTES_PER_PIXEL &&
           format.pitch >= format.width * format.bytes_per_pixel &&
           std::size_t{format.pitch} * format.height <= sizeof(guest_picture::pixels);
}

guest_bounds whole_of(const GuestFormat& format) {
    return guest_bounds_clip(0, 0, format.width, format.height, format.width, format.height);
}

void convert_part(const guest_picture& picture, const GuestFormat& format, guest_bounds part,
                  std::uint8_t* target, int target_pitch) {
    // Left and top are unsigned, so clipping cuts only right and bottom and the target's origin
    // stays put: columns 300 to 400 of a 320-wide picture become 300 to 320.
    part = guest_bounds_clip(part.left, part.top, part.right - part.left, part.bottom - part.top,
                             format.width, format.height);
    if (guest_bounds_empty(part)) return;
    if (format.bytes_per_pixel == 1)
        convert_palette(picture, format, part, target, target_pitch);
    else
        convert_masks(picture, format, part, target, target_pitch);
}

// The target needs format.height rows with four bytes for each pixel of the width.
void convert_picture(const guest_picture& picture, const GuestFormat& format, std::uint8_t* target,
                     int target_pitch) {
    convert_part(picture, format, whole_of(format), target, target_pitch);
}

} // namespace guest_pixels

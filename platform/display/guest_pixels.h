// The guest picture's pixels as colours (0xFFRRGGBB): 8 bits through the
// palette, 15 to 32 bits through the colour masks; for the window and for
// snaps alike.
#pragma once

#include <cstdint>

#include "platform/display/guest_picture.h"

namespace guest_pixels {

struct GuestFormat {
    std::uint32_t width = 0, height = 0, pitch = 0;
    std::uint32_t bytes_per_pixel = 0;
    std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
};

// The picture's format fields (read inside the picture's sequence count).
GuestFormat format_of(const guest_picture& picture);
// A size of at least a pixel whose rows lie inside the file.
bool format_fits(const GuestFormat& format);
// The whole picture's bounds.
guest_bounds whole_of(const GuestFormat& format);
// The part of the picture inside the bounds (clipped to it) in ARGB8888,
// its top left pixel at target, rows target_pitch bytes apart; the format
// must fit.
void convert_part(const guest_picture& picture, const GuestFormat& format, guest_bounds part,
                  std::uint8_t* target, int target_pitch);
// The picture in ARGB8888 (0xFFRRGGBB) into target, rows target_pitch
// bytes apart; the format must fit.
void convert_picture(const guest_picture& picture, const GuestFormat& format, std::uint8_t* target,
                     int target_pitch);

} // namespace guest_pixels

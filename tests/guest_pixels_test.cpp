// The guest picture's pixels turned into the window's colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/display/guest_pixels.h"

namespace {

using guest_pixels::GuestFormat;

// The picture as ARGB, a row of width pixels after the other.
std::vector<std::uint32_t> converted(const guest_picture& picture) {
    GuestFormat format = guest_pixels::format_of(picture);
    std::vector<std::uint32_t> argb(std::size_t{format.width} * format.height);
    guest_pixels::convert_picture(picture, format, reinterpret_cast<std::uint8_t*>(argb.data()),
                                  static_cast<int>(format.width * 4));
    return argb;
}

std::unique_ptr<guest_picture> picture_of(std::uint32_t width, std::uint32_t height,
                                          std::uint32_t pitch, std::uint32_t bytes) {
    auto picture = std::make_unique<guest_picture>();
    picture->width = width, picture->height = height, picture->pitch = pitch;
    picture->bytes_per_pixel = bytes, picture->bits_per_pixel = bytes * 8;
    return picture;
}

TEST(GuestPixels, EightBitsGoThroughThePaletteRowByRowAtThePitch) {
    auto picture = picture_of(3, 2, 4, 1);
    std::uint8_t rows[] = {1, 2, 3, 9, 3, 2, 1, 9}; // 9: beyond the width, never shown
    std::memcpy(picture->pixels, rows, sizeof rows);
    std::uint8_t colours[][4] = {{}, {0x12, 0x34, 0x56, 0}, {0xFF, 0, 0x80, 7}, {0, 0xC0, 0, 0}};
    std::memcpy(picture->palette, colours, sizeof colours);
    EXPECT_EQ(converted(*picture),
              (std::vector<std::uint32_t>{0xFF123456, 0xFFFF0080, 0xFF00C000, 0xFF00C000,
                                          0xFFFF0080, 0xFF123456}));
}

TEST(GuestPixels, DeeperPixelsGoThroughTheMasks) {
    struct Case {
        const char* name;
        std::uint32_t bytes, red, green, blue;
        std::vector<std::uint8_t> pixel; // little-endian
        std::uint32_t argb;
    } cases[] = {
        {"565 white", 2, 0xF800, 0x07E0, 0x001F, {0xFF, 0xFF}, 0xFFFFFFFF},
        {"565 red", 2, 0xF800, 0x07E0, 0x001F, {0x00, 0xF8}, 0xFFFF0000},
        // 0x0410: green 32 of 63 is 32 * 255 / 63 = 129, blue 16 of 31 is 131.
        {"565 halves", 2, 0xF800, 0x07E0, 0x001F, {0x10, 0x04}, 0xFF008183},
        // 0x4210: each of 16 of 31 is 131 = 0x83.
        {"555 grey", 2, 0x7C00, 0x03E0, 0x001F, {0x10, 0x42}, 0xFF838383},
        {"24 bits", 3, 0xFF0000, 0x00FF00, 0x0000FF, {0x56, 0x34, 0x12}, 0xFF123456},
        // 0x44332211 with red the lowest byte: red 0x11, green 0x22, blue 0x33.
        {"32 bits swapped", 4, 0x0000FF, 0x00FF00, 0xFF0000, {0x11, 0x22, 0x33, 0x44}, 0xFF112233},
        // 2:10:10:10, red 0x3FF, green 0x200: its top 8 bits are 128 of 255.
        {"10 bits", 4, 0x3FF00000, 0x000FFC00, 0x000003FF, {0x00, 0x00, 0xF8, 0x3F}, 0xFFFF8000},
        {"no blue mask", 2, 0xF800, 0x07E0, 0, {0xFF, 0xFF}, 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        auto picture = picture_of(1, 1, c.bytes, c.bytes);
        picture->red_mask = c.red, picture->green_mask = c.green, picture->blue_mask = c.blue;
        std::memcpy(picture->pixels, c.pixel.data(), c.pixel.size());
        EXPECT_EQ(converted(*picture), std::vector<std::uint32_t>{c.argb}) << c.name;
    }
}

TEST(GuestPixels, AFormatFitsWhenItsRowsLieInTheFile) {
    struct Case {
        GuestFormat format;
        bool fits;
    } cases[] = {
        {{320, 200, 320, 1}, true},
        {{1024, 768, 4096, 4}, true}, // the largest: the whole of pixels[]
        {{1024, 768, 4097, 4}, false},
        {{1025, 1, 4100, 4}, false},
        {{1, 769, 4, 4}, false},
        {{0, 200, 320, 1}, false},
        {{320, 0, 320, 1}, false},
        {{320, 200, 639, 2}, false}, // a row longer than the pitch
        {{320, 200, 320, 0}, false},
        {{320, 200, 1600, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guest_pixels::format_fits(c.format), c.fits)
            << c.format.width << "x" << c.format.height << " pitch " << c.format.pitch << " at "
            << c.format.bytes_per_pixel;
}

// A part alone is converted, into a target laid out as the whole picture
// (the part's first pixel where the whole one's would be): every pixel
// outside it keeps what the target held.
TEST(GuestPixels, APartAloneIsConvertedInPlace) {
    constexpr std::uint32_t old = 0xDEADBEEF;
    struct Case {
        const char* name;
        std::uint32_t bytes;
        guest_bounds part;
        guest_bounds converted; // the part clipped to the 5x4 picture
    } cases[] = {
        {"8 bits, inside", 1, {1, 1, 3, 3}, {1, 1, 3, 3}},
        {"8 bits, a row", 1, {0, 2, 5, 3}, {0, 2, 5, 3}},
        {"8 bits, a pixel at the corner", 1, {4, 3, 5, 4}, {4, 3, 5, 4}},
        {"8 bits, beyond the picture", 1, {3, 2, 9, 9}, {3, 2, 5, 4}},
        {"16 bits, inside", 2, {2, 0, 4, 2}, {2, 0, 4, 2}},
        {"32 bits, a column", 4, {4, 0, 5, 4}, {4, 0, 5, 4}},
        {"empty", 1, {2, 2, 2, 3}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Pixel (x, y) is 8 * y + x + 1: through the palette entry n is grey
        // n, through 565's blue mask blue n * 255 / 31, through 32 bits blue n.
        auto picture = picture_of(5, 4, 5 * c.bytes + 3, c.bytes);
        picture->red_mask = c.bytes == 2 ? 0xF800 : 0xFF0000;
        picture->green_mask = c.bytes == 2 ? 0x07E0 : 0x00FF00;
        picture->blue_mask = c.bytes == 2 ? 0x001F : 0x0000FF;
        for (int n = 0; n < 256; ++n)
            for (int i = 0; i < 3; ++i) picture->palette[n][i] = static_cast<std::uint8_t>(n);
        auto value = [](std::uint32_t x, std::uint32_t y) { return 8 * y + x + 1; };
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 5; ++x)
                picture->pixels[y * picture->pitch + x * c.bytes] =
                    static_cast<std::uint8_t>(value(x, y));
        auto expected_at = [&](std::uint32_t x, std::uint32_t y) {
            std::uint32_t n = value(x, y);
            if (c.bytes == 1) return 0xFF000000u | n << 16 | n << 8 | n;
            if (c.bytes == 2) return 0xFF000000u | (n & 31) * 255 / 31; // 5 bits of blue
            return 0xFF000000u | n;
        };

        std::vector<std::uint32_t> target(5 * 4, old);
        GuestFormat format = guest_pixels::format_of(*picture);
        guest_bounds clipped = guest_bounds_clip(
            c.part.left, c.part.top, c.part.right - c.part.left, c.part.bottom - c.part.top, 5, 4);
        guest_pixels::convert_part(
            *picture, format, c.part,
            reinterpret_cast<std::uint8_t*>(target.data() + clipped.top * 5 + clipped.left), 5 * 4);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 5; ++x) {
                bool inside = x >= c.converted.left && x < c.converted.right &&
                              y >= c.converted.top && y < c.converted.bottom;
                EXPECT_EQ(target[y * 5 + x], inside ? expected_at(x, y) : old)
                    << c.name << " at " << x << "," << y;
            }
    }
}

} // namespace

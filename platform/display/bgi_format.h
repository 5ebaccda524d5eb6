// The layout of the machine's graphics driver file EGAVGA.BGI: a fixed-size
// file holding the 8x8 font and the 16-colour palette. Written by tools/mkbgi,
// read by initgraph.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bgi {

inline constexpr char file_name[] = "EGAVGA.BGI";

// "RMRDRV", then CR and the DOS end-of-file mark so that TYPE stops there.
inline constexpr std::uint8_t magic[8] = {'R', 'M', 'R', 'D', 'R', 'V', '\r', 0x1A};
inline constexpr std::uint32_t version = 1;

inline constexpr std::size_t glyph_count = 256; // code page 437 order
inline constexpr std::size_t glyph_rows = 8;    // one byte a row, top first, bit 7 leftmost
inline constexpr std::size_t colour_count = 16;
inline constexpr std::size_t palette_bytes = colour_count * 3; // r, g, b per colour

inline constexpr std::size_t magic_offset = 0;
inline constexpr std::size_t version_offset = 8; // 32-bit little-endian
inline constexpr std::size_t glyphs_offset = 12;
inline constexpr std::size_t palette_offset = glyphs_offset + glyph_count * glyph_rows;
inline constexpr std::size_t file_size = palette_offset + palette_bytes;

// The standard EGA colours 0-15.
inline constexpr std::uint8_t standard_palette[palette_bytes] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0x00, 0x00, 0xAA,
    0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF,
    0x55, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF,
};

} // namespace bgi

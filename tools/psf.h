// Reading the Linux console fonts (PSF1 and PSF2, gzipped or plain) for the
// build-time tools that turn them into the machine's fonts. Only fonts 8
// pixels wide are read: one byte a row, most significant bit leftmost.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace psf {

using Bytes = std::vector<std::uint8_t>;
using Glyph = std::vector<std::uint8_t>; // one byte a row, top first

// Filled in steps: read_font sets the path, then read_psf1 or read_psf2 the rest. The values in
// glyph_of are indexes into glyphs, and the map stays empty when has_unicode_table is false.
struct Font {
    std::string path;
    std::size_t height = 0;
    std::vector<Glyph> glyphs;
    bool has_unicode_table = false;
    std::map<char32_t, std::size_t> glyph_of; // first glyph that lists the character
};

// Throws, so the tools' main functions can catch it, remove their output file and return 1.
[[noreturn]] inline void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// gzread passes a file without a gzip header through unchanged, which is why plain fonts load too.
inline Bytes read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) fail(path + ": cannot open: " + std::strerror(errno));
    Bytes data;
    std::uint8_t chunk[16384];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    // The result is kept until the file is closed, since fail throws and would leave it open.
    const bool broken = got < 0;
    gzclose(file);
    if (broken) fail(path + ": not a readable gzip file");
    return data;
}

// Little-endian. The top byte is widened to unsigned first, because 0x80 or more shifted by 24
// doesn't fit a signed int. The caller makes sure four bytes are there.
inline std::uint32_t le32(const Bytes& data, std::size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t{data[at + 3]} << 24;
}

// font.height must be set before the call, as it is the bytes per glyph. 256 glyphs of 14 rows at
// offset 4 need 3588 bytes.
inline void read_glyphs(Font& font, const Bytes& data, std::size_t at, std::size_t count) {
    if (at + count * font.height > data.size()) fail(font.path + ": truncated glyphs");
    for (std::size_t g = 0; g < count; ++g) {
        const auto first = data.begin() + static_cast<std::ptrdiff_t>(at + g * font.height);
        font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(font.height));
    }
}

// PSF1 table: per glyph 16-bit characters up to 0xFFFF; 0xFFFE starts the
// multi-character sequences, which are not single characters and are skipped.
inline void read_psf1_table(Font& font, const Bytes& data, std::size_t at) {
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
        bool in_sequence = false;
        for (;; at += 2) {
            if (at + 1 >= data.size()) fail(font.path + ": truncated Unicode table");
            const unsigned c = data[at] | data[at + 1] << 8;
            if (c == 0xFFFF) break;
            if (c == 0xFFFE)
                in_sequence = true;
            else if (!in_sequence)
                font.glyph_of.emplace(c, g);
        }
        // The break skips the loop's own increment, so the 0xFFFF is stepped over here.
        at += 2;
    }
}

// The order matters: the height sizes the glyphs, and the number of glyphs read tells the table
// reader how many entries to expect.
inline Font read_psf1(Font font, const Bytes& data) {
    const unsigned mode = data[2];
    font.height = data[3];
    const std::size_t count = mode & 1 ? 512 : 256;
    read_glyphs(font, data, 4, count);
    // Either of bits 1 and 2 of the mode byte announces a table.
    font.has_unicode_table = mode & 6;
    if (font.has_unicode_table) read_psf1_table(font, data, 4 + count * font.height);
    return font;
}

// Moves at past the character. 0xC2 0xA2 has one extra byte: 0xC2 & 0x1F is 2, and 2 << 6 | 0x22
// gives U+00A2. If the data ends inside a character, at is left at the end and read_psf2_table
// fails on its next pass.
inline char32_t decode_utf8(const Bytes& data, std::size_t& at) {
    const std::uint8_t lead = data[at++];
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra ? lead & (0x3F >> extra) : lead;
    for (int i = 0; i < extra && at < data.size(); ++i) c = c << 6 | (data[at++] & 0x3F);
    return c;
}

// PSF2 table: per glyph UTF-8 characters up to 0xFF; 0xFE starts sequences.
inline void read_psf2_table(Font& font, const Bytes& data, std::size_t at) {
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
        bool in_sequence = false;
        while (true) {
            if (at >= data.size()) fail(font.path + ": truncated Unicode table");
            // 0xFF and 0xFE never occur in UTF-8, so they can be tested before decoding.
            if (data[at] == 0xFF) break;
            if (data[at] == 0xFE) {
                in_sequence = true;
                ++at;
                continue;
            }
            const char32_t c = decode_utf8(data, at);
            // emplace leaves an existing entry alone, so the first glyph to list a character keeps
            // it.
            if (!in_sequence) font.glyph_of.emplace(c, g);
        }
        ++at;
    }
}

inline Font read_psf2(Font font, const Bytes& data) {
    if (data.size() < 32) fail(font.path + ": truncated header");
    // The glyphs start where the header's own size field says, not at a fixed 32.
    const std::uint32_t header = le32(data, 8), flags = le32(data, 12), count = le32(data, 16);
    const std::uint32_t glyph_size = le32(data, 20), width = le32(data, 28);
    font.height = le32(data, 24);
    if (width == 0 || width > 8) fail(font.path + ": glyphs are not 8 pixels wide");
    // With one byte a row the two must agree, since read_glyphs steps by the height.
    if (glyph_size != font.height) fail(font.path + ": unexpected glyph size");
    read_glyphs(font, data, header, count);
    font.has_unicode_table = flags & 1;
    if (font.has_unicode_table)
        read_psf2_table(font, data, header + std::size_t{count} * glyph_size);
    return font;
}

inline Font read_font(const std::string& path) {
    const Bytes data = read_gzip(path);
    Font font{path, 0, {}, false, {}};
    // The size is tested first: read_psf1 reads bytes 2 and 3 without a check of its own.
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) return read_psf1(font, data);
    if (data.size() >= 4 && le32(data, 0) == 0x864AB572) return read_psf2(font, data);
    fail(path + ": not a PSF font");
}

inline void write_file(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the test below also catches a write that fails only then.
    out.close();
    if (!out) fail(path + ": cannot write");
}

} // namespace psf

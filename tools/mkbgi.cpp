// Writes the machine's graphics driver file EGAVGA.BGI from two Linux console
// fonts: the 8x8 glyphs of code page 437, looked up through each font's
// Unicode table, and the standard palette.
//
//   mkbgi <main 8x8 font.psf.gz> <fallback font.psf.gz> <out EGAVGA.BGI>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

#include "platform/bgi_format.h"

namespace {

using Glyph = std::array<std::uint8_t, bgi::glyph_rows>;
using Bytes = std::vector<std::uint8_t>;

struct Font {
    std::string path;
    std::vector<Glyph> glyphs;
    std::map<char32_t, std::size_t> glyph_of; // first glyph that lists the character
};

// The pictures code page 437 shows for codes 1-31 (24-27 are the arrows).
constexpr char32_t control_pictures[] = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
static_assert(sizeof control_pictures / sizeof(char32_t) == 32);
constexpr char32_t delete_picture = U'⌂';

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

Bytes read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) fail(path + ": cannot open: " + std::strerror(errno));
    Bytes data;
    std::uint8_t chunk[16384];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    const bool broken = got < 0;
    gzclose(file);
    if (broken) fail(path + ": not a readable gzip file");
    return data;
}

std::uint32_t le32(const Bytes& data, std::size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t{data[at + 3]} << 24;
}

// Glyphs of row_bytes a row; only the first eight rows and the first byte of
// each row are kept (the fonts used are 8 pixels wide).
void read_glyphs(Font& font, const Bytes& data, std::size_t at, std::size_t count,
                 std::size_t height, std::size_t row_bytes) {
    if (height < bgi::glyph_rows) fail(font.path + ": glyphs are less than 8 rows high");
    if (at + count * height * row_bytes > data.size()) fail(font.path + ": truncated glyphs");
    for (std::size_t g = 0; g < count; ++g) {
        Glyph glyph{};
        for (std::size_t row = 0; row < bgi::glyph_rows; ++row)
            glyph[row] = data[at + (g * height + row) * row_bytes];
        font.glyphs.push_back(glyph);
    }
}

void map_char(Font& font, char32_t c, std::size_t glyph) {
    font.glyph_of.emplace(c, glyph);
}

// PSF1 table: per glyph 16-bit characters up to 0xFFFF; 0xFFFE starts the
// multi-character sequences, which are not single characters and are skipped.
void read_psf1_table(Font& font, const Bytes& data, std::size_t at) {
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
        bool in_sequence = false;
        for (;; at += 2) {
            if (at + 1 >= data.size()) fail(font.path + ": truncated Unicode table");
            const unsigned c = data[at] | data[at + 1] << 8;
            if (c == 0xFFFF) break;
            if (c == 0xFFFE)
                in_sequence = true;
            else if (!in_sequence)
                map_char(font, c, g);
        }
        at += 2;
    }
}

Font read_psf1(Font font, const Bytes& data) {
    const unsigned mode = data[2], height = data[3];
    const std::size_t count = mode & 1 ? 512 : 256;
    read_glyphs(font, data, 4, count, height, 1);
    if (!(mode & 6)) fail(font.path + ": no Unicode table");
    read_psf1_table(font, data, 4 + count * height);
    return font;
}

char32_t decode_utf8(const Bytes& data, std::size_t& at) {
    const std::uint8_t lead = data[at++];
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra ? lead & (0x3F >> extra) : lead;
    for (int i = 0; i < extra && at < data.size(); ++i) c = c << 6 | (data[at++] & 0x3F);
    return c;
}

// PSF2 table: per glyph UTF-8 characters up to 0xFF; 0xFE starts sequences.
void read_psf2_table(Font& font, const Bytes& data, std::size_t at) {
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
        bool in_sequence = false;
        while (true) {
            if (at >= data.size()) fail(font.path + ": truncated Unicode table");
            if (data[at] == 0xFF) break;
            if (data[at] == 0xFE) {
                in_sequence = true;
                ++at;
                continue;
            }
            const char32_t c = decode_utf8(data, at);
            if (!in_sequence) map_char(font, c, g);
        }
        ++at;
    }
}

Font read_psf2(Font font, const Bytes& data) {
    if (data.size() < 32) fail(font.path + ": truncated header");
    const std::uint32_t header = le32(data, 8), flags = le32(data, 12), count = le32(data, 16);
    const std::uint32_t glyph_size = le32(data, 20), height = le32(data, 24),
                        width = le32(data, 28);
    if (width == 0 || width > 8) fail(font.path + ": glyphs are not 8 pixels wide");
    if (glyph_size != height) fail(font.path + ": unexpected glyph size");
    read_glyphs(font, data, header, count, height, 1);
    if (!(flags & 1)) fail(font.path + ": no Unicode table");
    read_psf2_table(font, data, header + std::size_t{count} * glyph_size);
    return font;
}

Font read_font(const std::string& path) {
    const Bytes data = read_gzip(path);
    Font font{path, {}, {}};
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) return read_psf1(font, data);
    if (data.size() >= 4 && le32(data, 0) == 0x864AB572) return read_psf2(font, data);
    fail(path + ": not a PSF font");
}

// The Unicode character glibc gives for a code page 437 byte of 128-255.
char32_t cp437_upper_half(unsigned code) {
    iconv_t converter = iconv_open("UTF-32LE", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) fail("iconv cannot convert from CP437");
    char in = static_cast<char>(code);
    std::uint8_t out[4] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1, out_left = sizeof out;
    const std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) || out_left != 0)
        fail("iconv has no character for code page 437 byte " + std::to_string(code));
    return out[0] | out[1] << 8 | out[2] << 16 | char32_t{out[3]} << 24;
}

char32_t character_of(unsigned code) {
    if (code >= 1 && code <= 31) return control_pictures[code - 1];
    if (code == 127) return delete_picture;
    if (code >= 128) return cp437_upper_half(code);
    return code;
}

Glyph glyph_for(unsigned code, const Font& main_font, const Font& fallback) {
    if (code == 0) return Glyph{};
    const char32_t c = character_of(code);
    for (const Font* font : {&main_font, &fallback}) {
        const auto found = font->glyph_of.find(c);
        if (found != font->glyph_of.end()) return font->glyphs[found->second];
    }
    char message[96];
    std::snprintf(message, sizeof message, "no glyph for code %u (U+%04X) in either font", code,
                  static_cast<unsigned>(c));
    fail(message);
}

Bytes driver_file(const Font& main_font, const Font& fallback) {
    Bytes out(bgi::file_size, 0);
    std::memcpy(&out[bgi::magic_offset], bgi::magic, sizeof bgi::magic);
    for (int i = 0; i < 4; ++i) out[bgi::version_offset + i] = bgi::version >> (8 * i) & 0xFF;
    for (unsigned code = 0; code < bgi::glyph_count; ++code) {
        const Glyph glyph = glyph_for(code, main_font, fallback);
        std::memcpy(&out[bgi::glyphs_offset + code * bgi::glyph_rows], glyph.data(), glyph.size());
    }
    std::memcpy(&out[bgi::palette_offset], bgi::standard_palette, bgi::palette_bytes);
    return out;
}

void write_file(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) fail(path + ": cannot write");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkbgi <8x8 font.psf.gz> <fallback font.psf.gz> <out file>\n");
        return 2;
    }
    try {
        const Font main_font = read_font(argv[1]);
        const Font fallback = read_font(argv[2]);
        write_file(argv[3], driver_file(main_font, fallback));
    } catch (const std::exception& error) {
        std::remove(argv[3]); // no half-made driver file for the build to take as done
        std::fprintf(stderr, "mkbgi: %s\n", error.what());
        return 1;
    }
    return 0;
}

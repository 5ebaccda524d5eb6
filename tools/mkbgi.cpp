// Writes the machine's graphics driver file EGAVGA.BGI from two Linux console
// fonts: the 8x8 glyphs of code page 437, looked up through each font's
// Unicode table, and the standard palette.
//
//   mkbgi <main 8x8 font.psf.gz> <fallback font.psf.gz> <out EGAVGA.BGI>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <string>

#include "platform/display/bgi_format.h"
#include "tools/psf.h"

namespace {

using Glyph = std::array<std::uint8_t, bgi::glyph_rows>;
using psf::Bytes;
using psf::fail;
using psf::Font;

// The pictures code page 437 shows for codes 1-31 (24-27 are the arrows).
constexpr char32_t control_pictures[] = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
static_assert(sizeof control_pictures / sizeof(char32_t) == 32);
constexpr char32_t delete_picture = U'⌂';

// The first eight rows of a font's glyph; the fonts used are at least that
// high, with the glyph's shape at the top.
Glyph first_rows(const psf::Font& font, std::size_t glyph) {
    Glyph rows{};
    std::memcpy(rows.data(), font.glyphs[glyph].data(), rows.size());
    return rows;
}

Font read_font(const std::string& path) {
    Font font = psf::read_font(path);
    if (font.height < bgi::glyph_rows) fail(path + ": glyphs are less than 8 rows high");
    if (!font.has_unicode_table) fail(path + ": no Unicode table");
    return font;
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
        if (found != font->glyph_of.end()) return first_rows(*font, found->second);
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkbgi <8x8 font.psf.gz> <fallback font.psf.gz> <out file>\n");
        return 2;
    }
    try {
        const Font main_font = read_font(argv[1]);
        const Font fallback = read_font(argv[2]);
        const Bytes file = driver_file(main_font, fallback);
        psf::write_file(argv[3], {reinterpret_cast<const char*>(file.data()), file.size()});
    } catch (const std::exception& error) {
        std::remove(argv[3]); // no half-made driver file for the build to take as done
        std::fprintf(stderr, "mkbgi: %s\n", error.what());
        return 1;
    }
    return 0;
}

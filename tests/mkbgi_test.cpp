// The driver file the build writes from the console fonts, and mkbgi's
// refusal to write one when a glyph is missing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/display/bgi_format.h"

namespace {

namespace fs = std::filesystem;
using Glyph = std::vector<std::uint8_t>;

std::vector<std::uint8_t> driver_file() {
    std::ifstream in(ROAMER_DIR "/EGAVGA.BGI", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Glyph glyph(const std::vector<std::uint8_t>& file, unsigned code) {
    const auto at = file.begin() + bgi::glyphs_offset + code * bgi::glyph_rows;
    return {at, at + bgi::glyph_rows};
}

TEST(MkbgiTest, HeaderAndStandardPalette) {
    const auto file = driver_file();
    ASSERT_EQ(file.size(), bgi::file_size);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), std::string("RMRDRV\r\x1A"));
    EXPECT_EQ(file[8] | file[9] << 8 | file[10] << 16 | file[11] << 24, 1);
    const char* standard = "000000 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 AAAAAA "
                           "555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 FFFFFF";
    for (int colour = 0; colour < 16; ++colour) {
        const unsigned long rgb =
            std::strtoul(std::string(standard + 7 * colour, 6).c_str(), nullptr, 16);
        const std::size_t at = bgi::palette_offset + 3 * colour;
        EXPECT_EQ(static_cast<unsigned long>(file[at] << 16 | file[at + 1] << 8 | file[at + 2]),
                  rgb)
            << colour;
    }
}

TEST(MkbgiTest, GlyphsHaveTheirCodePageShapes) {
    const auto file = driver_file();
    ASSERT_EQ(file.size(), bgi::file_size);
    const struct {
        unsigned code;
        Glyph rows; // bit 7 is the leftmost pixel
    } cases[] = {
        {'A',
         {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}}, // ..###... .##.##.. ##...##. #######.
        {24, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00}}, // up: head on top
        {25, {0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18, 0x00}}, // down: head at the bottom
        {26, {0x00, 0x18, 0x0C, 0xFE, 0x0C, 0x18, 0x00, 0x00}}, // right: head at the right
        {27, {0x00, 0x30, 0x60, 0xFE, 0x60, 0x30, 0x00, 0x00}}, // left: head at the left
        {0, Glyph(8, 0x00)},
        {' ', Glyph(8, 0x00)},
        {0xDB, Glyph(8, 0xFF)},                                   // full block
        {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}}, // lower half block
        {0xDD, Glyph(8, 0xF0)},                                   // left half block
    };
    for (const auto& c : cases) EXPECT_EQ(glyph(file, c.code), c.rows) << "code " << c.code;
}

TEST(MkbgiTest, EveryPictureAndLetterHasAGlyph) {
    const auto file = driver_file();
    ASSERT_EQ(file.size(), bgi::file_size);
    // 1-31 and 127 are pictures, 33-126 printable ASCII, 128-254 letters and
    // symbols (255 is the no-break space); among them the seven glyphs taken
    // from the second font.
    for (unsigned code = 1; code < 255; ++code) {
        if (code == ' ') continue;
        EXPECT_NE(glyph(file, code), Glyph(8, 0)) << "code " << code;
    }
    const unsigned borrowed[] = {0x10, 0x11, 0x9E, 0xA9, 0xEC, 0xEF, 0xF0};
    for (unsigned a : borrowed)
        for (unsigned b : borrowed) {
            if (a >= b) continue;
            EXPECT_NE(glyph(file, a), glyph(file, b)) << a << " and " << b;
        }
    // 0x10 points right: its widest row reaches further right than its first row.
    EXPECT_EQ(glyph(file, 0x10)[3], 0xFE);
}

// A plain (not gzipped) PSF1 font whose Unicode table lists only 'A'; the
// gzip reader takes plain files as they are.
void write_tiny_font(const fs::path& path) {
    std::string font = {0x36, 0x04, 0x02, 0x08};
    font.append(256 * 8, '\x55');
    for (int g = 0; g < 256; ++g) {
        if (g == 'A') font += "A";
        if (g == 'A') font += '\0';
        font += "\xFF\xFF";
    }
    std::ofstream(path, std::ios::binary) << font;
}

TEST(MkbgiTest, MissingGlyphFailsLoudlyAndWritesNothing) {
    const fs::path tool = fs::path(ROAMER_DIR) / ".." / "tools" / "mkbgi";
    ASSERT_TRUE(fs::exists(tool));
    const fs::path dir = fs::temp_directory_path() / ("mkbgi-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    write_tiny_font(dir / "tiny.psf");
    const std::string command = tool.string() + " " + (dir / "tiny.psf").string() + " " +
                                (dir / "tiny.psf").string() + " " + (dir / "OUT.BGI").string() +
                                " 2>" + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    std::ifstream err(dir / "err.txt");
    const std::string message{std::istreambuf_iterator<char>(err),
                              std::istreambuf_iterator<char>()};
    EXPECT_NE(status, 0);
    EXPECT_NE(message.find("no glyph for code 1 (U+263A)"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir / "OUT.BGI"));
    fs::remove_all(dir);
}

} // namespace

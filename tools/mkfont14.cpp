// Writes the text mode's 8x14 font as a C++ source defining text_font::glyphs:
// code page 865's console font by position (865 is 437 but for three codes),
// those three codes from a Unicode font by the characters 437 has there.
//
//   mkfont14 <cp865-8x14.psf.gz> <Uni2-VGA14.psf.gz> <out glyphs.cpp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/psf.h"

namespace {

constexpr std::size_t glyph_rows = 14;

// Where code page 865 differs from 437: 865 has ø, Ø and ¤ there.
constexpr struct {
    unsigned code;
    char32_t character;
} code_page_437_only[] = {{0x9B, U'¢'}, {0x9D, U'¥'}, {0xAF, U'»'}};

psf::Font read_font(const std::string& path) {
    psf::Font font = psf::read_font(path);
    if (font.height != glyph_rows) psf::fail(path + ": glyphs are not 14 rows high");
    if (font.glyphs.size() < 256) psf::fail(path + ": fewer than 256 glyphs");
    return font;
}

std::vector<psf::Glyph> code_page_437(const psf::Font& by_position, const psf::Font& by_unicode) {
    if (!by_unicode.has_unicode_table) psf::fail(by_unicode.path + ": no Unicode table");
    std::vector<psf::Glyph> glyphs(by_position.glyphs.begin(), by_position.glyphs.begin() + 256);
    glyphs[0] = psf::Glyph(glyph_rows, 0); // 0 shows blank, whatever the font holds
    for (const auto& [code, character] : code_page_437_only) {
        const auto found = by_unicode.glyph_of.find(character);
        if (found == by_unicode.glyph_of.end()) {
            char message[32];
            std::snprintf(message, sizeof message, ": no glyph for U+%04X",
                          static_cast<unsigned>(character));
            psf::fail(by_unicode.path + message);
        }
        glyphs[code] = by_unicode.glyphs[found->second];
    }
    return glyphs;
}

std::string source_of(const std::vector<psf::Glyph>& glyphs) {
    std::string out = "// Made by mkfont14 from the console fonts; not to be edited.\n"
                      "#include \"platform/display/text_font.h\"\n\n"
                      "namespace text_font {\n\n"
                      "const std::uint8_t glyphs[256][screen::cell_height] = {\n";
    char text[32];
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        out += "    {";
        for (std::size_t row = 0; row < glyph_rows; ++row) {
            std::snprintf(text, sizeof text, "%s0x%02X", row ? ", " : "", glyphs[code][row]);
            out += text;
        }
        std::snprintf(text, sizeof text, "}, // 0x%02zX\n", code);
        out += text;
    }
    return out + "};\n\n} // namespace text_font\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkfont14 <cp865 8x14 font> <Unicode 8x14 font> <out.cpp>\n");
        return 2;
    }
    try {
        const psf::Font by_position = read_font(argv[1]);
        const psf::Font by_unicode = read_font(argv[2]);
        psf::write_file(argv[3], source_of(code_page_437(by_position, by_unicode)));
    } catch (const std::exception& error) {
        std::remove(argv[3]); // no half-made source for the build to take as done
        std::fprintf(stderr, "mkfont14: %s\n", error.what());
        return 1;
    }
    return 0;
}

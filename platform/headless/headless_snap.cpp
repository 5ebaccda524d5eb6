// snap: the page on view as an 8-bit palette PNG whose pixel values are the
// colour numbers as shown, so a test reads colours, not RGB guesses.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/base/fault.h"
#include "platform/display/bgi_format.h"
#include "platform/display/screen_shared.h"
#include "platform/display/text_font.h"
#include "platform/headless/headless.h"

namespace headless {

namespace {

// Captures the screen as 640x350 colour numbers and encodes pictures as PNG through libpng. snap
// takes its pixels from shown_pixels, adds the palette and hands both to write_picture, which
// opens the file, sets up a PngWriter and lets write_png encode. A failure on the way leaves
// write_picture as a Fault.
constexpr int width = 640, height = 350;

// Text mode: the cells in the 8x14 font, without the cursor.
std::vector<png_byte> text_pixels() {
    std::vector<png_byte> pixels(width * height);
    text_font::render(screen::shared().text, {}, pixels.data());
    return pixels;
}

// Colour 0 is shown as the background colour.
std::vector<png_byte> shown_pixels() {
    if (screen::shared().mode == screen::Mode::text) return text_pixels();
    const screen::Shared& shown = screen::shared();
    const std::uint8_t* page = &shown.pages[shown.visual_page & 1][0][0];
    auto background = static_cast<png_byte>(shown.background & 15);
    std::vector<png_byte> pixels(page, page + width * height);
    // With background 1 a pixel of 0 becomes 1 and a 7 stays 7; the mask keeps the others within 0
    // to 15.
    for (png_byte& pixel : pixels) pixel = pixel == 0 ? background : pixel & 15;
    return pixels;
}

// Owns the libpng structs and the file, and releases them on every way out of write_picture, a
// throw included.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    ~PngWriter() {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
};

// Everything it changes after setjmp lives in the caller's frame.
bool write_png(PngWriter& writer, const Picture& picture) {
    // libpng reports an error by jumping back here, so this must come before the calls that can
    // fail.
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_init_io(writer.png, writer.file);
    bool indexed = !picture.palette.empty();
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (std::uint32_t rgb : picture.palette)
        colours.push_back({static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                           static_cast<png_byte>(rgb)});
    // The palette must be set before png_write_info, which writes it out.
    if (indexed) png_set_PLTE(writer.png, writer.info, colours.data(), int(colours.size()));
    png_write_info(writer.png, writer.info);
    // A row of 640 pixels takes 640 bytes indexed, 1920 as RGB; pixels must hold height times
    // that.
    std::size_t row_bytes = static_cast<std::size_t>(picture.width) * (indexed ? 1 : 3);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(writer.png, const_cast<png_byte*>(&picture.pixels[y * row_bytes]));
    png_write_end(writer.png, nullptr);
    return true;
}

} // namespace

void write_picture(const std::string& host_path, const Picture& picture) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(host_path).parent_path(), ignored);
    PngWriter writer;
    writer.file = std::fopen(host_path.c_str(), "wb");
    if (!writer.file) throw fault::Fault{"", 0, "cannot write " + host_path};
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    // info stays null if either struct could not be made. The flush brings out a late write error,
    // such as a full disk, while it can still be thrown.
    if (!writer.info || !write_png(writer, picture) || std::fflush(writer.file) != 0)
        throw fault::Fault{"", 0, "cannot write " + host_path};
}

void snap(const std::string& host_path) {
    // The standard 16 colours, as numbered 0 to 15.
    Picture picture{width, height, shown_pixels(), {}};
    // Three bytes make one entry: 0xAA, 0x55, 0x00 give 0xAA5500. Having a palette makes write_png
    // choose the indexed form.
    for (std::size_t at = 0; at < bgi::palette_bytes; at += 3)
        picture.palette.push_back(std::uint32_t{bgi::standard_palette[at]} << 16 |
                                  std::uint32_t{bgi::standard_palette[at + 1]} << 8 |
                                  bgi::standard_palette[at + 2]);
    write_picture(host_path, picture);
}

} // namespace headless

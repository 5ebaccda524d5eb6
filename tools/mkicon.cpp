// mkicon: cuts a piece out of a snap of the screen and writes it as a square
// RGBA icon, so the desktop shows the program's own drawing.
//
//   mkicon <snap.png> <x> <y> <width> <height> <size> <out.png>
//
// The piece is resampled to size x size by averaging 4 x 4 samples per icon
// pixel: a smaller icon blends neighbouring pixels, a larger one keeps the
// screen's hard edges. A piece taller than it is wide on the screen (350 rows
// shown at 4:3) comes out with the proportions the monitor gave it.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int samples = 4; // per axis and icon pixel

struct Image {
    int width = 0, height = 0;
    std::vector<png_byte> rgba; // width * height * 4
};

bool read_rgba(const char* path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

bool write_rgba(const char* path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path, 0, image.rgba.data(), 0, nullptr) != 0;
}

struct Piece {
    int x, y, width, height;
};

// Icon pixel (ix, iy) channel c: the mean of its samples' nearest screen pixels.
png_byte sample(const Image& snap, const Piece& piece, int size, int ix, int iy, int c) {
    int sum = 0;
    for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
            long px = piece.x + (static_cast<long>(ix) * samples + sx) * piece.width /
                                    (static_cast<long>(size) * samples);
            long py = piece.y + (static_cast<long>(iy) * samples + sy) * piece.height /
                                    (static_cast<long>(size) * samples);
            sum += snap.rgba[(static_cast<std::size_t>(py) * snap.width + px) * 4 + c];
        }
    return static_cast<png_byte>((sum + samples * samples / 2) / (samples * samples));
}

Image resample(const Image& snap, const Piece& piece, int size) {
    Image icon{size, size, std::vector<png_byte>(static_cast<std::size_t>(size) * size * 4)};
    for (int iy = 0; iy < size; ++iy)
        for (int ix = 0; ix < size; ++ix)
            for (int c = 0; c < 4; ++c)
                icon.rgba[(static_cast<std::size_t>(iy) * size + ix) * 4 + c] =
                    sample(snap, piece, size, ix, iy, c);
    return icon;
}

bool inside(const Image& snap, const Piece& piece) {
    return piece.x >= 0 && piece.y >= 0 && piece.width > 0 && piece.height > 0 &&
           piece.x + piece.width <= snap.width && piece.y + piece.height <= snap.height;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "mkicon: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8)
        return fail("usage: mkicon <snap.png> <x> <y> <width> <height> <size> <out.png>");
    Image snap;
    if (!read_rgba(argv[1], snap)) return fail(std::string("cannot read ") + argv[1]);
    Piece piece{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    int size = std::atoi(argv[6]);
    if (!inside(snap, piece)) return fail("the piece lies outside the snap");
    if (size < 1 || size > 1024) return fail("the size must be 1 to 1024");
    if (!write_rgba(argv[7], resample(snap, piece, size)))
        return fail(std::string("cannot write ") + argv[7]);
    return 0;
}

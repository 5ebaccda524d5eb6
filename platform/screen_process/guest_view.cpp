/*
 * Maps the picture file of the current run, converts its changed pixels to ARGB and keeps a
 * texture of the matching size. follow_guest_run sets up the mapping that copy_guest dereferences
 * unchecked, so a caller needs guest_on_view to hold first; fit_guest_texture then goes by the
 * size the conversion left. The mapped memory can change while it is read, so copy_guest works
 * between two looks at the frame count and records a frame as shown only if the count held.
 */
#include "platform/screen_process/guest_view.h"
#include "platform/screen_process/guest_input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/display/guest_pixels.h"
#include "platform/display/guest_ring.h"
#include "platform/display/screen_protocol.h"

namespace screen_process {

namespace {

guest_picture* map_file(int fd) {
    struct stat info;
    // The size must match exactly: touching a mapped page that lies wholly beyond the end of a
    // shorter file would raise SIGBUS.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != static_cast<off_t>(sizeof(guest_picture)))
        return nullptr;
    void* address =
        ::mmap(nullptr, sizeof(guest_picture), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return address == MAP_FAILED ? nullptr : static_cast<guest_picture*>(address);
}

// The machine writes the magic and the version last.
guest_picture* map_picture(const std::string& session_dir) {
    std::string path = session_dir + "/" + screen::guest_picture_name;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    guest_picture* picture = map_file(fd);
    ::close(fd);
    if (picture && (__atomic_load_n(&picture->magic, __ATOMIC_ACQUIRE) != GUEST_MAGIC ||
                    picture->version != GUEST_VERSION)) {
        ::munmap(picture, sizeof(guest_picture));
        picture = nullptr;
    }
    return picture;
}

void unmap(State& screen) {
    GuestView& guest = screen.guest;
    if (!guest.picture) return;
    // The order matters. Releases are sent only while guest.picture is set, and carry_untaken_keys
    // reads the ring to see which presses were taken, then empties the queue, including releases
    // that found no room. Both must finish before the mapping goes.
    release_guest_keys(screen);
    carry_untaken_keys(screen);
    ::munmap(guest.picture, sizeof(guest_picture));
    guest.picture = nullptr;
    guest.shown = false;
    guest.pending = {};
    screen.needs_present = true;
}

bool same_format(const guest_pixels::GuestFormat& a, const guest_pixels::GuestFormat& b) {
    return a.width == b.width && a.height == b.height && a.pitch == b.pitch &&
           a.bytes_per_pixel == b.bytes_per_pixel && a.red_mask == b.red_mask &&
           a.green_mask == b.green_mask && a.blue_mask == b.blue_mask;
}

// Right and bottom are exclusive: left 10 and right 14 give a width of 4.
Rect rect_of(guest_bounds b) {
    if (guest_bounds_empty(b)) return {};
    return {b.left, b.top, b.right - b.left, b.bottom - b.top};
}

// What changed since the last frame converted, or the whole picture: the
// run's first frame, a new format and new colours change every pixel.
guest_bounds part_to_convert(GuestView& guest, guest_picture& picture,
                             const guest_pixels::GuestFormat& format) {
    guest.pending = guest_bounds_union(guest.pending, guest_take_changed(&picture.changed));
    bool whole = !guest.shown || !same_format(format, guest.converted_format) ||
                 (format.bytes_per_pixel == 1 &&
                  std::memcmp(picture.palette, guest.converted_palette, sizeof picture.palette));
    return whole ? guest_pixels::whole_of(format) : guest.pending;
}

// Writes only the given part and relies on argb still holding the other pixels from earlier
// copies. A new size is a new format, for which part_to_convert asks for the whole picture.
void convert(GuestView& guest, const guest_picture& picture,
             const guest_pixels::GuestFormat& format, guest_bounds part) {
    Converted& converted = guest.converted;
    Size size{static_cast<int>(format.width), static_cast<int>(format.height)};
    converted.argb.resize(static_cast<std::size_t>(size.width) * size.height);
    converted.size = size;
    int pitch = size.width * 4;
    // The first pixel of the part. In a picture 320 wide the pitch is 1280 bytes, so a part at
    // left 10, top 2 starts at 2 * 1280 + 10 * 4 = 2600.
    std::uint8_t* target = reinterpret_cast<std::uint8_t*>(converted.argb.data()) +
                           std::size_t{part.top} * pitch + std::size_t{part.left} * 4;
    guest_pixels::convert_part(picture, format, part, target, pitch);
}

} // namespace

bool fit_guest_texture(State& screen) {
    GuestView& guest = screen.guest;
    Size size = guest.converted.size;
    if (guest.texture && guest.texture_size.width == size.width &&
        guest.texture_size.height == size.height)
        return false;
    // A texture's size is fixed when it is created, so another size needs a new one. If creation
    // fails the result is still true, guest.texture is null and the next call tries again.
    if (guest.texture) SDL_DestroyTexture(guest.texture);
    guest.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    guest.texture_size = guest.texture ? size : Size{};
    return true;
}

void follow_guest_run(State& screen) {
    GuestView& guest = screen.guest;
    std::uint32_t run = screen.memory->guest_run.load(std::memory_order_acquire);
    // The exchange clears the retry flag on every call, so one setting of it gives at most one
    // more attempt, and only for a run that has no picture mapped.
    bool retry = std::exchange(guest.retry, false) && run != 0 && !guest.picture;
    if (run == guest.run && !retry) return;
    // On a retry the run is the same and nothing is mapped, so there is nothing to let go of.
    if (run != guest.run) unmap(screen);
    guest.run = run;
    if (run != 0) guest.picture = map_picture(screen.arguments.session_dir);
    screen.needs_present = true;
}

bool guest_on_view(const State& screen) {
    const guest_picture* picture = screen.guest.picture;
    return picture && __atomic_load_n(&picture->published, __ATOMIC_ACQUIRE) > 0;
}

bool guest_pending(const State& screen) {
    // This also guards the reads below, as guest_on_view is false while no picture is mapped.
    if (!guest_on_view(screen)) return false;
    const GuestView& guest = screen.guest;
    return !guest.shown ||
           __atomic_load_n(&guest.picture->sequence, __ATOMIC_ACQUIRE) != guest.shown_sequence ||
           __atomic_load_n(&guest.picture->published, __ATOMIC_ACQUIRE) != guest.shown_published;
}

std::optional<bool> copy_guest(State& screen) {
    GuestView& guest = screen.guest;
    guest_picture& picture = *guest.picture;
    // Cleared before the copy: a frame published meanwhile wakes us again.
    __atomic_store_n(&picture.unseen, 0, __ATOMIC_SEQ_CST);
    std::uint32_t published = __atomic_load_n(&picture.published, __ATOMIC_ACQUIRE);
    std::uint32_t sequence = guest_frame_begin(&picture);
    // An odd count means a frame is being written, so there is nothing whole to copy yet.
    if (sequence & 1) return std::nullopt;
    // Taken after the even count: every frame up to it has widened them. A
    // frame that widens them after that changes the count, and what was
    // taken waits in pending for the next copy.
    guest_pixels::GuestFormat format = guest_pixels::format_of(picture);
    bool fits = guest_pixels::format_fits(format);
    guest_bounds part = fits ? part_to_convert(guest, picture, format) : guest_bounds{};
    if (fits) convert(guest, picture, format, part);
    // The palette is copied before the count is checked again, so the copy kept for later
    // comparison belongs to the same frame as the pixels.
    std::uint8_t palette[256][4];
    std::memcpy(palette, picture.palette, sizeof palette);
    // A torn copy may have overwritten part of argb, but nothing below is recorded for it: pending
    // keeps the changed area, and the next call still compares with the last accepted format and
    // palette.
    if (!guest_frame_whole(&picture, sequence)) return std::nullopt;
    if (fits) {
        guest.size = guest.converted.size;
        guest.converted.changed = rect_of(part);
        guest.converted_format = format;
        std::memcpy(guest.converted_palette, palette, sizeof palette);
        guest.pending = {};
    }
    bool new_frame =
        !guest.shown || sequence != guest.shown_sequence || published != guest.shown_published;
    // A frame whose format does not fit is recorded as shown too, though nothing was converted, so
    // guest_pending stays false until one of the counts moves.
    guest.shown = true;
    guest.shown_sequence = sequence;
    guest.shown_published = published;
    return new_frame;
}

// With square pixels a 320 by 200 picture keeps its 8:5 shape; otherwise it is stretched to 4:3.
Size guest_shape(const State& screen) {
    if (screen.arguments.aspect == Aspect::square) return screen.guest.size;
    return {4, 3};
}

} // namespace screen_process

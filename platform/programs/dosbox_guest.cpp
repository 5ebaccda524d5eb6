// The machine's side of the guest picture (guest_picture.h): the file, the
// ring of events into DOSBox and a frame read whole under its sequence count.
#include "platform/programs/dosbox_guest.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/display/screen_protocol.h"
#include "platform/link/screen_link.h"

namespace dosbox {

namespace {

// An acquire load, the counterpart of the release stores made on shared fields: what the other
// side wrote before the value seen here is visible too.
std::uint32_t load(const std::uint32_t& field) {
    return __atomic_load_n(&field, __ATOMIC_ACQUIRE);
}

// A masked channel scaled to eight bits.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    // A channel without a mask reads as 0; __builtin_ctz(0) is undefined and top would be a zero
    // divisor.
    if (mask == 0) return 0;
    int shift = __builtin_ctz(mask);
    std::uint32_t top = mask >> shift;
    // Mask 0xF800 gives shift 11 and top 31, so a field of 16 becomes 16 * 255 / 31 = 131 and a
    // full 31 becomes 255.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

void copy_indexed(const guest_picture& picture, headless::Picture& out) {
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // Rows start pitch bytes apart, which may exceed width, so padding is left out.
        const std::uint8_t* row = picture.pixels + std::size_t{y} * picture.pitch;
        out.pixels.insert(out.pixels.end(), row, row + picture.width);
    }
    for (const auto& entry : picture.palette)
        out.palette.push_back(std::uint32_t{entry[0]} << 16 | std::uint32_t{entry[1]} << 8 |
                              entry[2]);
}

void copy_rgb(const guest_picture& picture, headless::Picture& out) {
    for (std::uint32_t y = 0; y < picture.height; ++y)
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            // Zeroed because memcpy fills only bytes_per_pixel of its bytes.
            std::uint32_t pixel = 0;
            std::memcpy(&pixel,
                        picture.pixels + std::size_t{y} * picture.pitch +
                            std::size_t{x} * picture.bytes_per_pixel,
                        picture.bytes_per_pixel);
            out.pixels.push_back(channel(pixel, picture.red_mask));
            out.pixels.push_back(channel(pixel, picture.green_mask));
            out.pixels.push_back(channel(pixel, picture.blue_mask));
        }
}

// Bounds what the copy functions index. Width and bytes_per_pixel are limited before they are
// multiplied, and pitch * height is taken in size_t so it does not wrap at 32 bits.
bool fits(const guest_picture& picture) {
    return picture.width > 0 && picture.height > 0 && picture.width <= GUEST_MAX_WIDTH &&
           picture.height <= GUEST_MAX_HEIGHT && picture.bytes_per_pixel >= 1 &&
           picture.bytes_per_pixel <= GUEST_MAX_BYTES_PER_PIXEL &&
           std::size_t{picture.pitch} * picture.height <= sizeof picture.pixels &&
           picture.pitch >= picture.width * picture.bytes_per_pixel;
}

} // namespace

bool make_guest(Guest& guest, const std::string& session_dir) {
    guest.path = session_dir + "/" + screen::guest_picture_name;
    ::unlink(guest.path.c_str());
    int fd = ::open(guest.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    void* address = MAP_FAILED;
    // Growing the new, empty file fills it with zeros, so the counters and flags start at 0.
    if (::ftruncate(fd, sizeof(guest_picture)) == 0)
        address = ::mmap(nullptr, sizeof(guest_picture), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (address == MAP_FAILED) {
        ::unlink(guest.path.c_str());
        return false;
    }
    guest.picture = static_cast<guest_picture*>(address);
    guest.picture->version = GUEST_VERSION;
    // Stored last and with release: a reader that sees the magic through an acquire load sees the
    // version too.
    __atomic_store_n(&guest.picture->magic, GUEST_MAGIC, __ATOMIC_RELEASE);
    return true;
}

void drop_guest(Guest& guest) {
    if (guest.picture) ::munmap(guest.picture, sizeof(guest_picture));
    if (!guest.path.empty()) ::unlink(guest.path.c_str());
    guest = Guest{};
}

bool guest_answered(const Guest& guest) {
    return guest.picture && load(guest.picture->answer) == GUEST_MAGIC;
}

std::uint32_t guest_frames(const Guest& guest) {
    return guest.picture ? load(guest.picture->published) : 0;
}

bool send_event(Guest& guest, const guest_event& event) {
    if (!guest.picture) return false;
    guest_picture& picture = *guest.picture;
    std::uint32_t head = picture.ring_head;
    // The unsigned difference counts the events not yet taken, even once head has wrapped: head 2
    // and tail 4294967294 give 4. A full ring refuses the event rather than overwrite one.
    if (head - load(picture.ring_tail) >= GUEST_RING_SIZE) return false;
    picture.ring[head % GUEST_RING_SIZE] = event;
    // Head moves only after the slot is filled, so a reader that acquires the new head finds the
    // whole event.
    __atomic_store_n(&picture.ring_head, head + 1, __ATOMIC_RELEASE);
    return true;
}

void ask_quit(Guest& guest) {
    if (guest.picture) __atomic_store_n(&guest.picture->quit, 1u, __ATOMIC_RELEASE);
}

// An odd sequence means a frame is being written, and a changed one means the copy may mix two
// frames; both return false. In the second case out has already been overwritten, so its content
// counts only on true.
bool read_picture(const Guest& guest, headless::Picture& out) {
    if (!guest.picture) return false;
    const guest_picture& picture = *guest.picture;
    std::uint32_t before = load(picture.sequence);
    if (before % 2 != 0 || !fits(picture)) return false;
    out = headless::Picture{};
    out.width = static_cast<int>(picture.width);
    out.height = static_cast<int>(picture.height);
    if (picture.bits_per_pixel == 8 && picture.has_palette)
        copy_indexed(picture, out);
    else
        copy_rgb(picture, out);
    // Keeps the copy's reads ahead of the second look at the sequence.
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    return load(picture.sequence) == before;
}

std::string guest_library() {
    return (std::filesystem::path(screen_link::screen_program()).parent_path() /
            "libroamer-guest.so")
        .string();
}

} // namespace dosbox

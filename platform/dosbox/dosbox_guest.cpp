// The machine's side of the guest picture (guest_picture.h): the file, the
// ring of events into DOSBox and a frame read whole under its sequence count.
#include "platform/dosbox/dosbox_guest.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/display/guest_pixels.h"
#include "platform/display/guest_ring.h"
#include "platform/display/screen_protocol.h"
#include "platform/link/screen_link.h"

namespace dosbox {

namespace {

// The acquire load pairs with a release store to the same field: once the new value is read here,
// what the writer stored before it is visible too.
std::uint32_t load(const std::uint32_t& field) {
    return __atomic_load_n(&field, __ATOMIC_ACQUIRE);
}

void copy_indexed(const guest_picture& picture, headless::Picture& out) {
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // Rows start pitch bytes apart but only width bytes of each are kept, so padding at a
        // row's end does not reach the output.
        const std::uint8_t* row = picture.pixels + std::size_t{y} * picture.pitch;
        out.pixels.insert(out.pixels.end(), row, row + picture.width);
    }
    // Each entry is packed as red, green, blue from the high byte down: 255, 128, 0 becomes
    // 0xFF8000.
    for (const auto& entry : picture.palette)
        out.palette.push_back(std::uint32_t{entry[0]} << 16 | std::uint32_t{entry[1]} << 8 |
                              entry[2]);
}

// The colours the window shows, as a PNG's RGB bytes.
void copy_rgb(const guest_picture& picture, const guest_pixels::GuestFormat& format,
              headless::Picture& out) {
    std::vector<std::uint32_t> argb(std::size_t{format.width} * format.height);
    // The last argument is the length of an output row in bytes, four per pixel: 1280 for a width
    // of 320.
    guest_pixels::convert_picture(picture, format, reinterpret_cast<std::uint8_t*>(argb.data()),
                                  static_cast<int>(format.width * sizeof(std::uint32_t)));
    // The shifts take red, green and blue in that order, and the cast drops the bits above, so
    // alpha is left out: three bytes per pixel.
    for (std::uint32_t colour : argb)
        for (int shift : {16, 8, 0})
            out.pixels.push_back(static_cast<std::uint8_t>(colour >> shift));
}

} // namespace

// Makes the file afresh and maps it. O_EXCL refuses a name that exists, hence the unlink before
// it. On false, errno tells why and no picture is set.
bool make_guest(Guest& guest, const std::string& session_dir) {
    guest.path = session_dir + "/" + screen::guest_picture_name;
    ::unlink(guest.path.c_str());
    int fd = ::open(guest.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    void* address = MAP_FAILED;
    // Every block is given now: a sparse file on a full disk would be a bus
    // error at the first write through the mapping.
    int refused = ::posix_fallocate(fd, 0, sizeof(guest_picture));
    if (refused == 0)
        address = ::mmap(nullptr, sizeof(guest_picture), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    else
        errno = refused;
    // Saved because close and unlink may overwrite errno before the caller reads it.
    int why = errno;
    ::close(fd);
    if (address == MAP_FAILED) {
        ::unlink(guest.path.c_str());
        errno = why;
        return false;
    }
    guest.picture = static_cast<guest_picture*>(address);
    guest.picture->version = GUEST_VERSION;
    // Stored last, with release: attach_guest, which loads the magic first, then also finds the
    // version written.
    __atomic_store_n(&guest.picture->magic, GUEST_MAGIC, __ATOMIC_RELEASE);
    return true;
}

bool attach_guest(Guest& guest, const std::string& session_dir) {
    guest.path = session_dir + "/" + screen::guest_picture_name;
    int fd = ::open(guest.path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    void* address = MAP_FAILED;
    // The size must match exactly, since touching mapped pages beyond the end of a shorter file
    // raises a bus error.
    if (::fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(sizeof(guest_picture)))
        address = ::mmap(nullptr, sizeof(guest_picture), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (address == MAP_FAILED) return false;
    guest.picture = static_cast<guest_picture*>(address);
    if (load(guest.picture->magic) == GUEST_MAGIC && guest.picture->version == GUEST_VERSION)
        return true;
    release_guest(guest);
    return false;
}

// Unmaps but leaves the file in place, so it can be attached again; drop_guest removes the file as
// well.
void release_guest(Guest& guest) {
    if (guest.picture) ::munmap(guest.picture, sizeof(guest_picture));
    guest = Guest{};
}

// Needs a mapped picture, as the pointer is not checked. The counters and flags are cleared first
// and the run number is released last, so a reader that acquires the new number does not see the
// previous run's values.
void begin_guest_run(Guest& guest, std::uint32_t run) {
    guest_picture& picture = *guest.picture;
    for (std::uint32_t* field :
         {&picture.quit, &picture.published, &picture.unseen, &picture.ring_head,
          &picture.ring_tail, &picture.ring_writing, &picture.ring_waiting})
        __atomic_store_n(field, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&picture.changed, std::uint64_t{0}, __ATOMIC_RELAXED);
    __atomic_store_n(&picture.run, run, __ATOMIC_RELEASE);
}

void drop_guest(Guest& guest) {
    if (guest.picture) ::munmap(guest.picture, sizeof(guest_picture));
    if (!guest.path.empty()) ::unlink(guest.path.c_str());
    guest = Guest{};
}

bool guest_answered(const Guest& guest) {
    return guest.picture && load(guest.picture->answer) == GUEST_MAGIC;
}

// Counts from the last begin_guest_run, which sets it back to 0; 0 also stands for no picture.
std::uint32_t guest_frames(const Guest& guest) {
    return guest.picture ? load(guest.picture->published) : 0;
}

bool send_event(Guest& guest, const guest_event& event) {
    return guest.picture && guest_ring_push(guest.picture, &event);
}

void wait_for_room(Guest& guest, std::chrono::milliseconds limit) {
    if (!guest.picture) return;
    std::uint32_t tail = load(guest.picture->ring_tail);
    // The flag up first: a ring emptied meanwhile is not waited on.
    __atomic_store_n(&guest.picture->ring_waiting, 1u, __ATOMIC_SEQ_CST);
    // Head and tail are unsigned counters, so the difference holds across a wrap: head 2 and tail
    // 4294967294 give 4 events queued.
    if (guest.picture->ring_head - load(guest.picture->ring_tail) < GUEST_RING_SIZE) return;
    guest_ring_wait(guest.picture, tail, static_cast<long>(limit.count()));
}

void ask_quit(Guest& guest) {
    if (guest.picture) guest_ask_quit(guest.picture);
}

// False when no picture is mapped, when the sequence count is odd (a frame is being written) or
// when the format does not fit; out is untouched then. A false from the final check comes after
// copying, so out may mix two frames and must not be used.
bool read_picture(const Guest& guest, headless::Picture& out) {
    if (!guest.picture) return false;
    const guest_picture& picture = *guest.picture;
    std::uint32_t begun = guest_frame_begin(&picture);
    guest_pixels::GuestFormat format = guest_pixels::format_of(picture);
    if (begun % 2 != 0 || !guest_pixels::format_fits(format)) return false;
    out = headless::Picture{};
    out.width = static_cast<int>(format.width);
    out.height = static_cast<int>(format.height);
    // Only this case fills the palette, with one byte per pixel; the other writes three.
    if (picture.bits_per_pixel == 8 && picture.has_palette)
        copy_indexed(picture, out);
    else
        copy_rgb(picture, format, out);
    return guest_frame_whole(&picture, begun);
}

std::string guest_library() {
    return (std::filesystem::path(screen_link::screen_program()).parent_path() /
            "libroamer-guest.so")
        .string();
}

} // namespace dosbox

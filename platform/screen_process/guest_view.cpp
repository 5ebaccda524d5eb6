#include "platform/screen_process/guest_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/display/guest_pixels.h"
#include "platform/display/screen_protocol.h"

namespace screen_process {

namespace {

guest_picture* map_file(int fd) {
    struct stat info;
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
    release_guest_keys(screen);
    carry_untaken_keys(screen);
    ::munmap(guest.picture, sizeof(guest_picture));
    guest.picture = nullptr;
    guest.shown = false;
    screen.needs_present = true;
}

// A texture of the picture's size, made again when the size changes.
bool fit_texture(State& screen, Size size) {
    GuestView& guest = screen.guest;
    if (guest.texture && guest.size.width == size.width && guest.size.height == size.height)
        return true;
    if (guest.texture) SDL_DestroyTexture(guest.texture);
    guest.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    guest.size = guest.texture ? size : Size{};
    return guest.texture != nullptr;
}

void fill_texture(State& screen, const guest_picture& picture,
                  const guest_pixels::GuestFormat& format) {
    Size size{static_cast<int>(format.width), static_cast<int>(format.height)};
    void* target = nullptr;
    int pitch = 0;
    if (!fit_texture(screen, size) ||
        SDL_LockTexture(screen.guest.texture, nullptr, &target, &pitch) != 0)
        return;
    guest_pixels::convert_picture(picture, format, static_cast<std::uint8_t*>(target), pitch);
    SDL_UnlockTexture(screen.guest.texture);
}

} // namespace

void follow_guest_run(State& screen) {
    GuestView& guest = screen.guest;
    std::uint32_t run = screen.memory->guest_run.load(std::memory_order_acquire);
    bool retry = std::exchange(guest.retry, false) && run != 0 && !guest.picture;
    if (run == guest.run && !retry) return;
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
    std::uint32_t sequence = __atomic_load_n(&picture.sequence, __ATOMIC_ACQUIRE);
    if (sequence & 1) return std::nullopt;
    guest_pixels::GuestFormat format = guest_pixels::format_of(picture);
    if (guest_pixels::format_fits(format)) fill_texture(screen, picture, format);
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    if (__atomic_load_n(&picture.sequence, __ATOMIC_RELAXED) != sequence) return std::nullopt;
    bool new_frame =
        !guest.shown || sequence != guest.shown_sequence || published != guest.shown_published;
    guest.shown = true;
    guest.shown_sequence = sequence;
    guest.shown_published = published;
    return new_frame;
}

Size guest_shape(const State& screen) {
    if (screen.arguments.aspect == Aspect::square) return screen.guest.size;
    return {4, 3};
}

} // namespace screen_process

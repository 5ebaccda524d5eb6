// Binary copies of whole files: a few large host calls in place of a read
// and a write (each with its readiness check) per small piece.
#include "platform/dos/file_copy.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/base/host_io.h"
#include "platform/dos/critical.h"
#include "platform/dos/handles.h"

namespace file_copy {
namespace {

constexpr std::size_t kernel_piece = std::size_t{1} << 30;
constexpr std::size_t buffer_size = std::size_t{1} << 20;

handles::Handle* binary(int number, bool for_writing) {
    handles::Handle* open = handles::find(number);
    if (open == nullptr || open->text || !(for_writing ? open->writable : open->readable))
        return nullptr;
    return open;
}

bool both_ready(const handles::Handle& from, const handles::Handle& to) {
    try {
        critical::ensure_ready(from.drive);
        critical::ensure_ready(to.drive);
        return true;
    } catch (const critical::HardFail&) {
        return false;
    }
}

// The kernel's copy; false (nothing copied) where it cannot copy between
// these two files, so the caller copies through a buffer.
bool kernel_copy(int from, int to, long long& copied) {
    for (;;) {
        ssize_t moved = copy_file_range(from, nullptr, to, nullptr, kernel_piece, 0);
        if (moved > 0) {
            copied += moved;
            continue;
        }
        if (moved == 0) return true;
        if (errno == EINTR) continue;
        return false;
    }
}

long long buffered_copy(int from, int to, long long copied) {
    auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
    for (;;) {
        ssize_t got = ::read(from, buffer.get(), buffer_size);
        if (got == 0) return copied;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || !host_io::write_fully(to, {buffer.get(), static_cast<std::size_t>(got)}))
            return -1;
        copied += got;
    }
}

} // namespace

long long copy_to_end(int from, int to) {
    handles::Handle* source = binary(from, false);
    handles::Handle* target = binary(to, true);
    if (source == nullptr || target == nullptr || !both_ready(*source, *target)) return -1;
    long long copied = 0;
    if (kernel_copy(source->fd, target->fd, copied)) return copied;
    // A failure after some bytes moved is the host's (a full disk, a drive
    // gone): the buffer would meet it again.
    if (copied > 0) {
        both_ready(*source, *target); // a drive gone raises its error here
        return -1;
    }
    long long result = buffered_copy(source->fd, target->fd, 0);
    if (result < 0) both_ready(*source, *target);
    return result;
}

} // namespace file_copy

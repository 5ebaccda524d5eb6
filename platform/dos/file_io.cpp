// Reading and writing machine handles, with the text translation of files
// opened without O_BINARY. Handles 0..2 are the host's standard streams.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include "platform/base/host_io.h"
#include "platform/dos/critical.h"
#include "platform/dos/handles.h"
#include "platform/dos_calls.h"

namespace {

constexpr unsigned char carriage_return = 13;
constexpr unsigned char end_of_text = 26;
// Counts the caller's bytes per piece in write_text, before any CR is added.
constexpr std::size_t chunk_size = 4096;

bool standard_device(int handle) {
    // These handles skip the handle table, the drive check and the text translation in both
    // dos::read and dos::write.
    return handle >= 0 && handle <= 2;
}

ssize_t read_some(int fd, void* buffer, std::size_t count) {
    ssize_t got;
    // A signal that interrupts the read before any data arrives is no failure, so the call is
    // repeated. The result may still be shorter than count.
    do got = ::read(fd, buffer, count);
    while (got < 0 && errno == EINTR);
    return got;
}

bool write_all(int fd, const unsigned char* data, std::size_t count) {
    return host_io::write_fully(fd, {reinterpret_cast<const char*>(data), count});
}

// Drops the CR bytes of data[0, size) in place; the length left.
std::size_t drop_carriage_returns(unsigned char* data, std::size_t size) {
    // Every CR goes, not just one before a line feed: the 5 bytes a CR LF b CR become a LF b,
    // length 3. Data without a CR is returned after this one search, with nothing moved.
    auto* cr = static_cast<unsigned char*>(std::memchr(data, carriage_return, size));
    if (cr == nullptr) return size;
    unsigned char* kept = cr;
    const unsigned char* end = data + size;
    for (const unsigned char* at = cr + 1; at < end;) {
        const auto* next = static_cast<const unsigned char*>(
            std::memchr(at, carriage_return, static_cast<std::size_t>(end - at)));
        const unsigned char* run_end = next ? next : end;
        // Source and destination can overlap, since kept trails at by only the number of CR bytes
        // dropped so far; memcpy would not do.
        std::memmove(kept, at, static_cast<std::size_t>(run_end - at));
        kept += run_end - at;
        at = run_end + 1;
    }
    return static_cast<std::size_t>(kept - data);
}

// Reads straight into the caller's buffer and takes the CR bytes out there.
// Leaves the host position on the byte 26, so a seek from here is exact.
int read_text(handles::Handle& handle, unsigned char* out, std::size_t count) {
    // Once byte 26 was met, every read reports the end until dos::lseek clears the flag.
    if (handle.text_ended) return 0;
    std::size_t produced = 0;
    // Dropped CR bytes leave room, so reading goes on until count is filled: 10 bytes with 2 CRs
    // give 8, and the next pass asks for 2. It also keeps a piece made only of CRs from returning
    // 0, which would look like the end of the file.
    while (produced < count) {
        ssize_t got = read_some(handle.fd, out + produced, count - produced);
        // Bytes already produced are delivered first; -1 is returned only when there are none.
        if (got < 0) return produced > 0 ? static_cast<int>(produced) : -1;
        if (got == 0) break;
        std::size_t size = static_cast<std::size_t>(got);
        // The search runs before the CR bytes are dropped, while offsets in the buffer still match
        // offsets in the host file.
        auto* end = static_cast<unsigned char*>(std::memchr(out + produced, end_of_text, size));
        if (end != nullptr) {
            handle.text_ended = true;
            // With 100 bytes read and byte 26 at index 40, the seek goes back 60, from just after
            // the piece to that byte.
            std::size_t before = static_cast<std::size_t>(end - (out + produced));
            ::lseek(handle.fd, static_cast<off_t>(before) - got, SEEK_CUR);
            produced += drop_carriage_returns(out + produced, before);
            return static_cast<int>(produced);
        }
        produced += drop_carriage_returns(out + produced, size);
    }
    return static_cast<int>(produced);
}

// Returns how many of the caller's bytes reached the file (-1 for none).
int write_text(int fd, const unsigned char* data, std::size_t count) {
    // Twice the piece size covers the worst case, a piece of nothing but line feeds.
    unsigned char chunk[2 * chunk_size];
    std::size_t done = 0;
    while (done < count) {
        std::size_t take = std::min(chunk_size, count - done), length = 0;
        for (std::size_t i = 0; i < take; ++i) {
            // The added CR is not counted in the result: a LF b puts 4 bytes in the file and
            // returns 3.
            if (data[done + i] == '\n') chunk[length++] = carriage_return;
            chunk[length++] = data[done + i];
        }
        // done grows by whole pieces, so a failure in a later piece reports the ones before it.
        if (!write_all(fd, chunk, length)) return done > 0 ? static_cast<int>(done) : -1;
        done += take;
    }
    return static_cast<int>(done);
}

// Null when the handle is not open for that use or its drive failed.
handles::Handle* usable(int handle, bool for_writing) {
    handles::Handle* open = handles::find(handle);
    // The mode is tested before the drive, so a handle not open for this use fails without raising
    // a critical error.
    if (open == nullptr || !(for_writing ? open->writable : open->readable)) return nullptr;
    try {
        // Returns only once the drive is ready, possibly after retries through the program's
        // handler or the prompt.
        critical::ensure_ready(open->drive);
    } catch (const critical::HardFail&) {
        return nullptr;
    }
    return open;
}

std::size_t capped(unsigned count) {
    // The count is unsigned but the result is an int: without the cap, a large transfer could come
    // back as a negative number and look like a failure.
    return std::min<std::size_t>(count, INT_MAX);
}

} // namespace

int dos::read(int handle, void* buffer, unsigned count) {
    if (standard_device(handle)) return static_cast<int>(read_some(handle, buffer, capped(count)));
    handles::Handle* open = usable(handle, false);
    if (open == nullptr) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    if (open->text) return read_text(*open, out, capped(count));
    // A single host read, unlike the loop in read_text, so fewer bytes than asked for may come
    // back.
    return static_cast<int>(read_some(open->fd, out, capped(count)));
}

int dos::write(int handle, const void* buffer, unsigned count) {
    const auto* data = static_cast<const unsigned char*>(buffer);
    if (standard_device(handle))
        return write_all(handle, data, capped(count)) ? static_cast<int>(capped(count)) : -1;
    handles::Handle* open = usable(handle, true);
    if (open == nullptr) return -1;
    if (open->text) return write_text(open->fd, data, capped(count));
    // A binary write reports the whole capped count or -1, never a part, whereas write_text can
    // return a partial count.
    return write_all(open->fd, data, capped(count)) ? static_cast<int>(capped(count)) : -1;
}

// Standard C streams over machine handles, through glibc's fopencookie. The
// stream owns its handle: fclose releases it. No exception may cross glibc's
// frames, so every callback catches what the handle functions could throw.
#include <cstdint>
#include <cstdio>

#include "platform/dos/handles.h"
#include "platform/dos_calls.h"

namespace {

int handle_of(void* cookie) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
}

ssize_t stream_read(void* cookie, char* buffer, size_t size) {
    try {
        unsigned count = size > 0xFFFF ? 0xFFFF : static_cast<unsigned>(size);
        return dos::read(handle_of(cookie), buffer, count);
    } catch (...) {
        return -1;
    }
}

// glibc takes 0 as the error of a write.
ssize_t stream_write(void* cookie, const char* buffer, size_t size) {
    try {
        unsigned count = size > 0xFFFF ? 0xFFFF : static_cast<unsigned>(size);
        int put = dos::write(handle_of(cookie), buffer, count);
        return put < 0 ? 0 : put;
    } catch (...) {
        return 0;
    }
}

// Positions are the host file's byte offsets, on text streams too.
int stream_seek(void* cookie, off64_t* offset, int whence) {
    try {
        long position = dos::lseek(handle_of(cookie), static_cast<long>(*offset), whence);
        if (position < 0) return -1;
        *offset = position;
        return 0;
    } catch (...) {
        return -1;
    }
}

int stream_close(void* cookie) {
    try {
        return dos::close(handle_of(cookie));
    } catch (...) {
        return -1;
    }
}

} // namespace

std::FILE* dos::fdopen(int handle, const char* mode) {
    handles::Handle* open = handles::find(handle);
    if (mode == nullptr || open == nullptr) return nullptr;
    cookie_io_functions_t io{stream_read, stream_write, stream_seek, stream_close};
    std::FILE* stream =
        ::fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(handle)), mode, io);
    // glibc seeks within its buffer, or to a block boundary and then skips
    // bytes, counting the bytes it was given; on a text handle those are
    // fewer than the host's (CR dropped), so a text stream keeps no buffer
    // and every seek reaches the host offset asked for.
    if (stream != nullptr && open->text) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

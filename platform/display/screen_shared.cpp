// The session's shared memory file, mapped by every program of the session
// and by the screen process.
#include "platform/display/screen_shared.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/display/bgi_format.h"
#include "platform/display/screen_protocol.h"
#include "platform/display/typeahead.h"

namespace screen {
namespace {

Shared own;               // before a session, and when the file cannot be mapped
Shared* mapped = nullptr; // the session's file, once attached

void make_lock(pthread_mutex_t& lock) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&lock, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

[[maybe_unused]] const bool own_initialised = [] {
    initialise(own);
    return true;
}();

Shared* map_file(int fd) {
    void* address = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return address == MAP_FAILED ? nullptr : static_cast<Shared*>(address);
}

// A new file is filled in under a temporary name and renamed into place, so
// a process joining the session never maps half a record.
Shared* create_file(const std::string& path) {
    std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    // Its blocks first: writing a sparse file's pages on a full disk is a bus error.
    int refused = ::posix_fallocate(fd, 0, sizeof(Shared));
    Shared* memory = refused == 0 ? map_file(fd) : nullptr;
    if (refused != 0) errno = refused;
    int why = errno;
    ::close(fd);
    if (memory) initialise(*memory);
    if (!memory || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (memory) {
            why = errno; // the rename's
            ::munmap(memory, sizeof(Shared));
        }
        ::unlink(temp.c_str());
        errno = why;
        return nullptr;
    }
    return memory;
}

Shared* open_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    struct stat info;
    bool fits = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_size == static_cast<off_t>(sizeof(Shared));
    Shared* memory = fits ? map_file(fd) : nullptr;
    ::close(fd);
    if (memory && (memory->magic != shared_magic || memory->version != shared_version)) {
        ::munmap(memory, sizeof(Shared));
        return nullptr;
    }
    return memory;
}

} // namespace

Shared& shared() {
    return mapped ? *mapped : own;
}

void initialise(Shared& memory) {
    std::memset(static_cast<void*>(&memory), 0, sizeof memory);
    memory.magic = shared_magic;
    memory.version = shared_version;
    make_lock(memory.lock);
    typeahead::clear(memory.keys);
    memory.mode = Mode::text;
    std::memcpy(memory.palette, bgi::standard_palette, sizeof memory.palette);
    for (auto& row : memory.text.cells)
        for (Cell& cell : row) cell = {' ', 0x07};
}

bool attach(const std::string& session_dir, bool create) {
    detach();
    std::string path = session_dir + "/" + memory_name;
    mapped = create ? create_file(path) : open_file(path);
    return mapped != nullptr;
}

void detach() {
    if (mapped) ::munmap(mapped, sizeof(Shared));
    mapped = nullptr;
}

Locked::Locked(Shared& memory) : memory_(memory) {
    if (pthread_mutex_lock(&memory_.lock) == EOWNERDEAD) pthread_mutex_consistent(&memory_.lock);
}

Locked::~Locked() {
    pthread_mutex_unlock(&memory_.lock);
}

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool note_change(Shared& memory) {
    // Fully ordered against the screen's clearing of unseen (present.cpp):
    // either it sees this change or this call sees unseen cleared.
    memory.generation.fetch_add(1, std::memory_order_seq_cst);
    // Drawing calls come by the thousand: only the first after a show writes.
    if (memory.unseen.load(std::memory_order_seq_cst) != 0) return false;
    return memory.unseen.exchange(1, std::memory_order_seq_cst) == 0;
}

} // namespace screen

// The session's shared memory: one file in the session directory, mapped by
// every program of the session and by the screen process.
#include "platform/screen_shared.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/bgi_format.h"
#include "platform/screen_protocol.h"

namespace screen {

namespace {

Shared own_record;
// Never null: without a mapping it points at this process's private record, so callers of shared()
// need no attached session.
Shared* current = &own_record;
bool own_record_ready = false;

// The lock lies in memory mapped by several processes, hence process-shared. Robust means that a
// holder's death is reported to the next locker instead of blocking it for ever.
void make_lock(pthread_mutex_t& lock) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&lock, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Shared* map_file(int fd) {
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<Shared*>(memory);
}

bool usable(const Shared& memory) {
    return memory.magic == shared_magic && memory.version == shared_version;
}

} // namespace

// The private record is set up on first use and only once, so after a detach its earlier contents
// are still there.
Shared& shared() {
    if (current == &own_record && !own_record_ready) {
        initialise(own_record);
        own_record_ready = true;
    }
    return *current;
}

bool attach(const std::string& session_dir, bool create) {
    std::string path = session_dir + "/" + memory_name;
    int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    struct stat info {};
    // A new file is grown to the full size; an existing one must already have it, since touching
    // mapped pages beyond the end of the file raises SIGBUS.
    bool sized = create ? ::ftruncate(fd, sizeof(Shared)) == 0
                        : ::fstat(fd, &info) == 0 && info.st_size >= off_t{sizeof(Shared)};
    Shared* memory = sized ? map_file(fd) : nullptr;
    ::close(fd);
    if (!memory) return false;
    if (create) initialise(*memory);
    if (!usable(*memory)) {
        ::munmap(memory, sizeof(Shared));
        return false;
    }
    // The old mapping is given up only after the new one has passed its checks, so a failed attach
    // leaves the current memory in place.
    detach();
    current = memory;
    return true;
}

void detach() {
    if (current != &own_record) ::munmap(current, sizeof(Shared));
    current = &own_record;
}

void initialise(Shared& memory) {
    // This wipes the lock as well, so it must not run on memory that others are using.
    std::memset(static_cast<void*>(&memory), 0, sizeof memory);
    make_lock(memory.lock);
    memory.keys.pending_scan = -1;
    for (auto& row : memory.text.cells)
        for (Cell& cell : row) cell = Cell{' ', 0x07};
    std::memcpy(memory.palette, bgi::standard_palette, sizeof memory.palette);
    // The two values usable() tests are written last, after the lock and contents have been set
    // up.
    memory.version = shared_version;
    memory.magic = shared_magic;
}

Locked::Locked(Shared& memory) : memory_(memory) {
    // The holder died inside: what it left is still whole enough to go on.
    if (pthread_mutex_lock(&memory_.lock) == EOWNERDEAD) pthread_mutex_consistent(&memory_.lock);
}

Locked::~Locked() {
    pthread_mutex_unlock(&memory_.lock);
}

// True only for the first change since unseen was last cleared. Further changes still raise the
// generation but return false, so a caller can tell when a new notice is needed.
bool note_change(Shared& memory) {
    memory.generation.fetch_add(1, std::memory_order_release);
    return memory.unseen.exchange(1, std::memory_order_acq_rel) == 0;
}

} // namespace screen

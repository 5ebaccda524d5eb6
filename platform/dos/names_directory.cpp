// Host directories read as DOS directories: only regular files and
// directories, each with its DOS name, cached per process.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/fnv.h"
#include "platform/base/text_case.h"
#include "platform/dos/names.h"
#include "platform/dos/names_internal.h"

namespace names {
namespace {

// A listing is trusted only when the directory's modification time lies
// this far before the listing was read: a change within the time stamp's
// granularity (two seconds on FAT) would otherwise keep the same time.
constexpr std::int64_t racy_margin_ns = 2'100'000'000;
// A listing read this recently is trusted whatever its time stamp, while this
// process has changed nothing and run nothing since: every pass of one
// listing of a folder just written then shares one read of it.
constexpr std::int64_t fresh_ns = 250'000'000;
constexpr std::size_t most_cached = 256;
// Up to this many entries find compares them all rather than index them.
constexpr std::size_t few_entries = 16;

struct Cached {
    std::unique_ptr<Directory> directory;
    std::int64_t read_at_ns = 0;
    std::int64_t listed_at_ns = 0; // steady clock, once read
    std::uint64_t changes_before = 0;
};
std::map<std::pair<std::uint64_t, std::uint64_t>, Cached> cache;
std::uint64_t generation = 0;
std::uint64_t changes = 0; // this process's own changes to directories

std::int64_t now_ns(clockid_t clock = CLOCK_REALTIME) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::int64_t mtime_ns_of(const struct stat& st) {
    return std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// DT_REG or DT_DIR for what the entry is (a symlink as its target), else 0.
unsigned char listed_type(int dir_fd, const dirent& entry) {
    if (entry.d_type == DT_REG || entry.d_type == DT_DIR) return entry.d_type;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return 0;
    struct stat st {};
    if (fstatat(dir_fd, entry.d_name, &st, 0) != 0) return 0; // broken link or loop
    if (S_ISREG(st.st_mode)) return DT_REG;
    if (S_ISDIR(st.st_mode)) return DT_DIR;
    return 0;
}

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Each entry is kept as a record in blocks of this size, one after
// another: its type, then its host name and NUL; a zero type ends a block.
// A listing then allocates per block rather than per entry, and makes its
// entries once it knows how many there are, at their exact size: a copy of
// a growing array would hold twice the entries at once.
constexpr std::size_t host_name_block_size = 64 * 1024;
static_assert(host_name_block_size >= sizeof(dirent::d_name) + 2);

// Appends entries' records to a directory's blocks.
class HostNameStore {
  public:
    explicit HostNameStore(std::vector<std::unique_ptr<char[]>>& blocks) : blocks_(blocks) {}

    void keep(unsigned char type, const char* name) {
        std::size_t size = std::strlen(name) + 1;
        if (free_ < size + 2) start_block(); // with the type and the end mark
        *next_++ = static_cast<char>(type);
        std::memcpy(next_, name, size);
        next_ += size;
        free_ -= size + 1;
        *next_ = 0;
        ++count_;
    }

    std::size_t count() const { return count_; }

  private:
    void start_block() {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(host_name_block_size));
        next_ = blocks_.back().get();
        free_ = host_name_block_size;
    }

    std::vector<std::unique_ptr<char[]>>& blocks_;
    char* next_ = nullptr;
    std::size_t free_ = 0, count_ = 0;
};

void make_entries(Directory& directory, std::size_t count) {
    directory.entries.reserve(count);
    for (const std::unique_ptr<char[]>& block : directory.host_name_blocks) {
        for (const char* at = block.get(); *at != 0; at += std::strlen(at + 1) + 2)
            directory.entries.push_back({HostName(at + 1), {}, static_cast<unsigned char>(*at)});
    }
}

// Takes over fd. False when the directory cannot be read.
bool read_entries(int fd, Directory& directory) {
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    HostNameStore store(directory.host_name_blocks);
    while (const dirent* host = readdir(dir)) {
        if (is_dot_or_dot_dot(host->d_name)) continue;
        unsigned char type = listed_type(dirfd(dir), *host);
        if (type != 0) store.keep(type, host->d_name);
    }
    closedir(dir);
    make_entries(directory, store.count());
    return true;
}

std::size_t hash_name(const char* name) {
    return fnv::hash64(name);
}

void index_entries(const Directory& directory) {
    std::size_t size = 16;
    while (size < directory.entries.size() * 2) size *= 2;
    directory.by_name.assign(size, 0);
    for (std::size_t i = 0; i < directory.entries.size(); ++i) {
        std::size_t at = hash_name(directory.entries[i].dos_name) & (size - 1);
        while (directory.by_name[at] != 0) at = (at + 1) & (size - 1);
        directory.by_name[at] = static_cast<std::uint32_t>(i + 1);
    }
}

Cached& cache_slot(const struct stat& st) {
    auto key = std::make_pair(std::uint64_t{st.st_dev}, std::uint64_t{st.st_ino});
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    if (cache.size() >= most_cached) {
        cache.erase(cache.begin());
        ++generation;
    }
    return cache[key];
}

bool fresh(const Cached& cached) {
    return cached.changes_before == changes &&
           now_ns(CLOCK_MONOTONIC) - cached.listed_at_ns < fresh_ns;
}

bool trusted(const Cached& cached, std::int64_t mtime_ns) {
    return cached.directory && cached.directory->mtime_ns == mtime_ns &&
           (mtime_ns < cached.read_at_ns - racy_margin_ns || fresh(cached));
}

} // namespace

const Directory* read_directory(const std::string& host_dir, bool is_root) {
    int fd = ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    Cached& cached = cache_slot(st);
    if (trusted(cached, mtime_ns_of(st))) {
        ::close(fd);
        cached.directory->is_root = is_root;
        return cached.directory.get();
    }
    // The old listing goes first, so that two never take memory at once.
    if (cached.directory) {
        cached.directory.reset();
        ++generation;
    }
    auto directory = std::make_unique<Directory>();
    std::int64_t read_at = now_ns();
    if (!read_entries(fd, *directory)) return nullptr;
    directory->device = st.st_dev;
    directory->inode = st.st_ino;
    directory->mtime_ns = mtime_ns_of(st);
    directory->is_root = is_root;
    assign_into(directory->entries.data(), directory->entries.size());
    cached = {std::move(directory), read_at, now_ns(CLOCK_MONOTONIC), changes};
    ++generation;
    return cached.directory.get();
}

const Entry* find(const Directory& directory, std::string_view dos_name) {
    char wanted[13];
    if (dos_name.size() >= sizeof wanted) return nullptr;
    for (std::size_t i = 0; i < dos_name.size(); ++i) wanted[i] = text::ascii_upper(dos_name[i]);
    wanted[dos_name.size()] = '\0';
    if (directory.entries.size() <= few_entries) {
        for (const Entry& entry : directory.entries)
            if (std::strcmp(entry.dos_name, wanted) == 0) return &entry;
        return nullptr;
    }
    if (directory.by_name.empty()) index_entries(directory);
    std::size_t mask = directory.by_name.size() - 1;
    for (std::size_t at = hash_name(wanted) & mask; directory.by_name[at] != 0;
         at = (at + 1) & mask) {
        const Entry& entry = directory.entries[directory.by_name[at] - 1];
        if (std::strcmp(entry.dos_name, wanted) == 0) return &entry;
    }
    return nullptr;
}

void clear_cache() {
    cache.clear();
    ++generation;
}

std::uint64_t cache_generation() {
    return generation;
}

void note_change() {
    ++changes;
}

} // namespace names

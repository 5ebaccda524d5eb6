// The DOS names of a host directory's entries, assigned as a whole and cached
// per process by device, inode and modification time.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace names {

// A host name as its directory record keeps it: NUL-terminated text owned by
// the record (or, from assign, by the caller's strings), so a listing does
// not allocate per entry. Only the pointer is kept, for small entries: a
// host name holds no NUL, and its length is counted when asked for.
class HostName {
  public:
    HostName() = default;
    explicit HostName(const char* text) : text_(text) {}

    const char* c_str() const { return text_; }
    std::size_t size() const { return std::strlen(text_); }
    bool empty() const { return text_[0] == '\0'; }
    char operator[](std::size_t at) const { return text_[at]; }
    operator std::string_view() const { return text_; }
    operator std::string() const { return text_; }
    friend bool operator==(const HostName& name, std::string_view other) {
        return std::string_view(name) == other;
    }

  private:
    const char* text_ = "";
};

struct Entry {
    HostName host_name;   // as the host spells it
    char dos_name[13];    // upper case 8.3, "NAME.EXT"
    unsigned char d_type; // DT_REG or DT_DIR; a symlink as what it points to
};

struct Directory {
    std::uint64_t device = 0, inode = 0;
    std::int64_t mtime_ns = 0;
    bool is_root = false;       // no "." and ".." reported
    std::vector<Entry> entries; // host order; "." and ".." are not in it
    // The entries' types and host names, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> host_name_blocks;
    // Hash slots for find (entry index + 1, 0 = free), made by the first
    // find: a scan that only walks the entries never pays for them.
    mutable std::vector<std::uint32_t> by_name;
};

// The names of the host directory at host_dir, from the cache when the
// directory is unchanged. Null when it cannot be read. Only regular files
// and directories are entries. The record stays valid until the next call
// (or, precisely, while cache_generation() stays the same).
const Directory* read_directory(const std::string& host_dir, bool is_root);

// Forgets every cached directory (a first scan, as in a new process).
void clear_cache();

// This process changed a directory, or ran a program that may have: a
// listing read moments ago is no longer trusted for being fresh.
void note_change();

// Changes whenever a record read_directory returned may have been replaced
// or dropped, so a caller may keep a record while this stays the same.
std::uint64_t cache_generation();

// The entry whose DOS name is dos_name (any case), or null.
const Entry* find(const Directory& directory, std::string_view dos_name);

// True when name already is a valid 8.3 DOS name (any case).
bool valid_83(std::string_view name);

// The names assigned to a whole directory's host names (none holding a
// NUL), in the same order. Pure: the cache and the search build on it.
std::vector<std::string> assign(const std::vector<std::string>& host_names);

} // namespace names

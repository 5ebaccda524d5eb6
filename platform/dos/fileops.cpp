// Operations on directory entries by DOS path: delete, rename, and the
// read-only bit and attribute byte. Each one touches its drive, so a drive
// that is not ready raises the critical error; a failed one returns -1.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos/attributes.h"
#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/names.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"

namespace {

constexpr int settable_attributes = dos_values::attr_rdonly | dos_values::attr_hidden |
                                    dos_values::attr_system | dos_values::attr_arch;
constexpr mode_t every_write_bit = S_IWUSR | S_IWGRP | S_IWOTH;

// An existing entry below a drive's root, or nothing.
struct Entry {
    bool found = false;
    dospath::Path path;
    dospath::Located where;
    struct stat info {};
};

Entry find_entry(const char* text) {
    Entry entry;
    if (text == nullptr || !dospath::parse(text, entry.path) || entry.path.parts.empty())
        return entry;
    entry.where = dospath::locate(entry.path);
    entry.found = entry.where.found == dospath::Found::entry &&
                  ::stat(entry.where.host_path.c_str(), &entry.info) == 0;
    return entry;
}

bool owner_writable(const struct stat& info) {
    return (info.st_mode & S_IWUSR) != 0;
}

std::string host_name_of(const std::string& host_path) {
    return host_path.substr(host_path.find_last_of('/') + 1);
}

int attributes_of(const Entry& entry) {
    return attributes::of_entry(entry.where.host_path, host_name_of(entry.where.host_path),
                                S_ISDIR(entry.info.st_mode), owner_writable(entry.info));
}

int unlink_entry(const char* path) {
    Entry entry = find_entry(path);
    // As on DOS, a read-only file is not deleted and a directory is no file.
    if (!entry.found || !S_ISREG(entry.info.st_mode) || !owner_writable(entry.info)) return -1;
    names::note_change();
    return ::unlink(entry.where.host_path.c_str()) == 0 ? 0 : -1;
}

// Where the renamed entry goes on the host: a new name as written, or the
// existing file it replaces (the same entry: just its spelling changes).
bool rename_target(const Entry& from, const char* to, std::string& target) {
    dospath::Path path;
    if (to == nullptr || !dospath::parse(to, path) || path.parts.empty()) return false;
    if (path.drive != from.path.drive) return false;
    dospath::Located where = dospath::locate(path);
    if (where.found == dospath::Found::missing_dir) return false;
    if (where.found == dospath::Found::missing_leaf) {
        target = where.host_path;
        return true;
    }
    if (where.host_path == from.where.host_path) {
        target = where.parent_dir + "/" + path.parts.back();
        return true;
    }
    struct stat info {};
    target = where.host_path;
    return ::stat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           !S_ISDIR(from.info.st_mode);
}

int rename_entry(const char* from, const char* to) {
    Entry source = find_entry(from);
    std::string target;
    if (!source.found || !rename_target(source, to, target)) return -1;
    names::note_change();
    return ::rename(source.where.host_path.c_str(), target.c_str()) == 0 ? 0 : -1;
}

// The result is the program's existence test: 0 whenever the entry exists,
// even when the host keeps the file as it was.
int chmod_entry(const char* path, int mode) {
    Entry entry = find_entry(path);
    if (!entry.found) return -1;
    if (S_ISDIR(entry.info.st_mode)) return 0;
    mode_t now = entry.info.st_mode & 07777;
    mode_t wanted = (mode & dos_values::perm_write) ? (now | S_IWUSR) : (now & ~every_write_bit);
    if (wanted != now) ::chmod(entry.where.host_path.c_str(), wanted);
    return 0;
}

int attrib_entry(const char* path, int function, int attrib) {
    Entry entry = find_entry(path);
    if (!entry.found || (function != 0 && function != 1)) return -1;
    if (function == 0) return attributes_of(entry);
    if (!attributes::set(entry.where.host_path, attrib & settable_attributes)) return -1;
    if (::stat(entry.where.host_path.c_str(), &entry.info) != 0) return -1;
    return attributes_of(entry);
}

} // namespace

int dos::unlink(const char* path) {
    return critical::or_failure(-1, [&] { return unlink_entry(path); });
}

int dos::rename(const char* from, const char* to) {
    return critical::or_failure(-1, [&] { return rename_entry(from, to); });
}

int dos::chmod(const char* path, int mode) {
    return critical::or_failure(-1, [&] { return chmod_entry(path, mode); });
}

int dos::_chmod(const char* path, int function, int attrib) {
    return critical::or_failure(-1, [&] { return attrib_entry(path, function, attrib); });
}

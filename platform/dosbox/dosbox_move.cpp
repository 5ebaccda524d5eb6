// Moves out of a DOSBox view: renames that refuse an existing target, a
// copy across file systems that creates its target exclusively, and free
// names in the machine's alias form for what cannot keep its own.
#include "platform/dosbox/dosbox_move.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/fnv.h"
#include "platform/base/host_io.h"
#include "platform/base/text_case.h"
#include "platform/dos/names.h"

namespace dosbox {

namespace {

constexpr std::string_view base36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int alias_attempts = 1000;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Every name in dir, whatever the entry: a FIFO or a dangling link takes
// its name too.
std::vector<std::string> entry_names(const std::string& dir) {
    std::vector<std::string> found;
    DirHandle handle(::opendir(dir.c_str()));
    if (!handle) return found;
    while (const dirent* entry = ::readdir(handle.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") found.emplace_back(name);
    }
    return found;
}

bool copy_bytes(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!host_io::write_fully(out, {buffer, static_cast<std::size_t>(got)})) return false;
    }
}

// A copy that creates to exclusively and removes it again when it fails.
bool copy_file(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        if (in >= 0) ::close(in);
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    bool copied = out >= 0 && copy_bytes(in, out);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    copied = copied && ::futimens(out, times) == 0;
    int saved = errno;
    ::close(in);
    if (out >= 0 && ::close(out) != 0) copied = false;
    if (!copied && out >= 0) ::unlink(to.c_str());
    errno = copied ? 0 : saved;
    return copied;
}

bool valid_character(char c) {
    return c != '.' && names::valid_83(std::string_view(&c, 1));
}

// Up to count valid characters of text, upper-cased.
std::string valid_part(std::string_view text, std::size_t count) {
    std::string out;
    for (char c : text)
        if (out.size() < count && valid_character(c)) out += text::ascii_upper(c);
    return out;
}

// The alias form: four characters of the base, '~', three base-36 digits of
// the hash of the name (with the attempt's digits after it), the extension.
std::string alias_form(const std::string& name, int attempt) {
    std::size_t dot = name.rfind('.');
    bool has_extension = dot != std::string::npos && dot != 0;
    std::string_view whole = name;
    std::string alias = valid_part(has_extension ? whole.substr(0, dot) : whole, 4) + "~";
    std::uint32_t hash =
        fnv::hash32(attempt ? name + std::to_string(attempt) : name) % (36 * 36 * 36);
    for (std::uint32_t unit : {36u * 36u, 36u, 1u}) alias += base36[hash / unit % 36];
    std::string extension = has_extension ? valid_part(whole.substr(dot + 1), 3) : "";
    return extension.empty() ? alias : alias + "." + extension;
}

} // namespace

bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: look first (one session at a time writes here).
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool move_file(const std::string& from, const std::string& to) {
    if (rename_no_replace(from, to)) return true;
    if (errno != EXDEV || !copy_file(from, to)) return false;
    ::unlink(from.c_str());
    return true;
}

bool move_directory(const std::string& from, const std::string& to,
                    const std::function<void(const std::string&, const std::string&)>& on_link) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || ::mkdir(to.c_str(), st.st_mode & 07777) != 0)
        return false;
    bool moved = true;
    for (const std::string& name : entry_names(from)) {
        std::string source = from + "/" + name, target = to + "/" + name;
        struct stat child {};
        if (::lstat(source.c_str(), &child) != 0) continue;
        if (S_ISREG(child.st_mode)) moved = move_file(source, target) && moved;
        if (S_ISDIR(child.st_mode)) moved = move_directory(source, target, on_link) && moved;
        if (S_ISLNK(child.st_mode)) on_link(source, target);
    }
    return moved;
}

bool name_free(const std::string& dir, bool is_root, const std::string& name,
               const std::string& except) {
    for (const std::string& host_name : entry_names(dir))
        if (host_name != except && text::equal_ignoring_case(host_name, name)) return false;
    const names::Directory* listed = names::read_directory(dir, is_root);
    if (listed)
        for (const names::Entry& entry : listed->entries)
            if (entry.host_name != except && text::equal_ignoring_case(entry.dos_name, name))
                return false;
    return true;
}

std::string free_name(const std::string& dir, bool is_root, const std::string& name) {
    if (name_free(dir, is_root, name)) return name;
    for (int attempt = 0; attempt < alias_attempts; ++attempt) {
        std::string alias = alias_form(name, attempt);
        if (name_free(dir, is_root, alias)) return alias;
    }
    return "";
}

} // namespace dosbox

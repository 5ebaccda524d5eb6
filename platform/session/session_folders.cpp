// The folders a session lives in. A session folder holds a lock file that
// every live process of the session holds shared; a folder whose lock can be
// taken exclusively belongs to no live process and may go. Folders are made
// and swept under one lock per user, so a folder without its lock file is
// one whose first process died while making it. Only this user's own
// folders, written by no one else, are ever used or removed.
#include "platform/session/session_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/display/screen_protocol.h"
#include "platform/session/guest_group.h"
#include "platform/session/machine.h"

namespace machine {
namespace {

constexpr char session_prefix[] = "roamer-session-";
// mkdtemp's six characters after the prefix.
constexpr std::size_t session_name_length = sizeof session_prefix - 1 + 6;
// Other names tried in the temporary directory when the usual one is foreign.
constexpr int lock_folder_alternates = 4;

const char* env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

bool own_directory(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool private_info(const struct stat& info) {
    return own_directory(info) && (info.st_mode & 07777) == 0700;
}

// This user's, and no one else may write into it.
bool owned_folder(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && own_directory(info) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string lock_path(const std::string& dir) {
    return dir + "/" + screen::lock_name;
}

// A lock file of this user that is still in its folder.
bool own_lock_file(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
           info.st_nlink > 0;
}

// The lock of a session folder, taken in the given mode without waiting;
// -1 with errno ENOENT when the folder has none.
int take_lock(int dir_fd, const char* dir_name, int mode) {
    std::string name = std::string(dir_name) + "/" + screen::lock_name;
    int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!own_lock_file(fd) || ::flock(fd, mode | LOCK_NB) != 0) {
        ::close(fd);
        errno = EWOULDBLOCK;
        return -1;
    }
    return fd;
}

bool session_name(const char* name) {
    return std::strlen(name) == session_name_length &&
           std::strncmp(name, session_prefix, sizeof session_prefix - 1) == 0;
}

void sweep_entry(int base_fd, const std::string& base, const char* name) {
    struct stat info;
    if (::fstatat(base_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !private_info(info)) return;
    int lock = take_lock(base_fd, name, LOCK_EX);
    // Without a lock: its first process died before it made one.
    if (lock < 0 && errno != ENOENT) return;
    end_guest_group(base + "/" + name);
    std::error_code ignored;
    std::filesystem::remove_all(base + "/" + name, ignored);
    if (lock >= 0) ::close(lock);
}

void sweep_dead_sessions(const std::string& base) {
    DIR* listing = ::opendir(base.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing))
        if (session_name(entry->d_name)) sweep_entry(::dirfd(listing), base, entry->d_name);
    ::closedir(listing);
}

int create_session_lock(const std::string& dir) {
    int fd =
        ::open(lock_path(dir).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_SH) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Held while a session sweeps and makes its folder; one per user.
int take_sweep_lock(const std::string& lock_dir) {
    std::string path = lock_dir + "/roamer-sessions.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? resolved : path;
}

// Inside a drive's folder the lock file would show up as a DOS file.
bool inside_a_drive(const std::string& dir) {
    std::string real = real_path(dir) + "/";
    for (const Drive& drive : config.drives) {
        if (!drive.mapped) continue;
        std::string root = real_path(drive.host_dir);
        if (root.back() != '/') root += '/';
        if (real.compare(0, root.size(), root) == 0) return true;
    }
    return false;
}

// Makes the folder when it is missing (its parents as they come), private.
bool usable_lock_folder(const std::string& dir, bool make) {
    if (make) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ignored);
        ::mkdir(dir.c_str(), 0700);
    }
    return owned_folder(dir);
}

} // namespace

bool private_directory(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && private_info(info);
}

bool joinable_session(const char* dir) {
    return dir && *dir && private_directory(dir) &&
           ::access((std::string(dir) + "/state").c_str(), R_OK) == 0;
}

std::string session_base(std::string& passed_over) {
    passed_over.clear();
    std::string temp = env_or("TMPDIR", "/tmp");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return temp;
    // After su without -, it may be missing, a file, or another user's: a
    // folder someone else can rename would let them swap the session's.
    if (owned_folder(runtime)) return runtime;
    passed_over = runtime;
    return temp;
}

std::string make_session_folder(const std::string& base, const std::string& lock_dir, int& lock) {
    int sweep_lock = take_sweep_lock(lock_dir);
    if (sweep_lock < 0) return "";
    sweep_dead_sessions(base);
    std::string dir = base + "/" + session_prefix + "XXXXXX";
    lock = ::mkdtemp(dir.data()) ? create_session_lock(dir) : -1;
    if (lock < 0) {
        ::rmdir(dir.c_str());
        dir.clear();
    }
    ::close(sweep_lock);
    return dir;
}

bool session_alive(const std::string& dir) {
    int lock = take_lock(AT_FDCWD, dir.c_str(), LOCK_EX);
    if (lock >= 0) ::close(lock);
    return lock < 0 && errno != ENOENT && errno != ENOTDIR;
}

int hold_session_lock(const std::string& dir) {
    return take_lock(AT_FDCWD, dir.c_str(), LOCK_SH);
}

std::string lock_directory() {
    struct Candidate {
        std::string dir;
        bool make;      // made when missing
        bool any_place; // taken even inside a drive
    };
    std::vector<Candidate> candidates;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        candidates.push_back({runtime, false, false});
    // The state directory only below a home that is there: nothing is made
    // for a user whose home is /nonexistent or names a file.
    std::error_code error;
    if (const char* state_home = std::getenv("XDG_STATE_HOME"); state_home && *state_home == '/')
        candidates.push_back({std::string(state_home) + "/roamer", true, false});
    else if (const char* home = std::getenv("HOME");
             home && *home == '/' && std::filesystem::is_directory(home, error))
        candidates.push_back({std::string(home) + "/.local/state/roamer", true, false});
    std::string temp =
        std::string(env_or("TMPDIR", "/tmp")) + "/roamer-" + std::to_string(::geteuid());
    candidates.push_back({temp, true, true});
    for (int n = 1; n <= lock_folder_alternates; ++n)
        candidates.push_back({temp + "-" + std::to_string(n), true, true});
    for (const Candidate& candidate : candidates) {
        if (!candidate.any_place && inside_a_drive(candidate.dir)) continue;
        if (usable_lock_folder(candidate.dir, candidate.make)) return candidate.dir;
    }
    return "";
}

} // namespace machine

// The session: a private directory named by ROAMER_SESSION holding the state
// file, made by the first process and removed when it ends; one session per
// machine, held by a lock on a file named after drive C:'s real path.
#include "platform/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/dos_calls.h"
#include "platform/screen_link.h"
#include "platform/screen_shared.h"
#include "platform/session_file.h"
#include "platform/session_start.h"

// This process's copy of the session's state: session_save writes it to the state file and
// session_reload replaces it from there.
machine::State machine::state;

namespace machine {
namespace {

std::string session_directory; // "" until open
bool session_owned = false;    // this process made it and removes it
// Stays open for the whole session, because closing it gives up the machine lock. It remains -1 in
// a process that joined.
int lock_descriptor = -1;

// A variable that is set but empty counts as unset.
const char* env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string state_path() {
    return session_directory + "/state";
}

// lstat does not follow links, so a symbolic link is refused. The directory must belong to the
// effective user with a mode of exactly 0700, special bits included.
bool private_directory(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

bool read_state_file(const std::string& path, State& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    return parse_state_text(text.str(), out);
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so the loop goes on from what was accepted. An
        // interrupted call is tried again; a result of 0 counts as failure, or the loop might
        // never end.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// FNV-1a, 64 bits: a stable short name for a path.
std::string path_hash(const std::string& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
    // Sixteen hexadecimal digits, padded with zeros, and the closing NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    // A path that cannot be resolved, such as one that does not exist yet, is used as given.
    return ::realpath(path.c_str(), resolved) ? resolved : path;
}

// Inside a drive's folder the lock file would show up as a DOS file.
bool inside_a_drive(const std::string& dir) {
    // Both sides end in a slash so that only whole folder names match: /data/c2/ does not begin
    // with /data/c/. A drive mapped to the root already ends in one.
    std::string real = real_path(dir) + "/";
    for (const machine::Drive& drive : config.drives) {
        if (!drive.mapped) continue;
        std::string root = real_path(drive.host_dir);
        if (root.back() != '/') root += '/';
        if (real.compare(0, root.size(), root) == 0) return true;
    }
    return false;
}

// The runtime directory, else the state directory, else a private folder in
// the temporary directory: the first that lies outside every drive.
std::string lock_directory() {
    std::string home = env_or("HOME", "/tmp");
    std::string state_home = env_or("XDG_STATE_HOME", (home + "/.local/state").c_str());
    std::string temp =
        std::string(env_or("TMPDIR", "/tmp")) + "/roamer-" + std::to_string(::getuid());
    std::vector<std::string> candidates;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        candidates.push_back(runtime);
    candidates.push_back(state_home + "/roamer");
    candidates.push_back(temp);
    for (const std::string& dir : candidates) {
        // Tested before creation, so that no folder is made inside a drive, and again afterwards,
        // when the path exists and its links can be resolved. The last candidate is taken wherever
        // it lies.
        if (dir != candidates.back() && inside_a_drive(dir)) continue;
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        ::chmod(dir.c_str(), 0700);
        if (dir == candidates.back() || !inside_a_drive(dir)) return dir;
    }
    return temp;
}

void take_machine_lock() {
    // Drives are indexed from A as 0, so 2 is C:. Hashing the resolved path makes two
    // configurations that reach the same folder through different links compete for one lock.
    std::string c_real = real_path(config.drives[2].host_dir);
    std::string path = lock_directory() + "/roamer-" + path_hash(c_real) + ".lock";
    // Close-on-exec matters here: a flock belongs to the open file, so a started program that
    // inherited the descriptor would keep the lock after this process had gone.
    lock_descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_descriptor >= 0 && ::flock(lock_descriptor, LOCK_EX | LOCK_NB) == 0) return;
    std::fprintf(stderr, "Another session of this machine is running (drive C: is %s)\n",
                 c_real.c_str());
    dos::exit(2);
}

// The globals are set only after every check has passed, and attach is the last step that can
// fail. On false the process is as it was, and session_open starts a session of its own.
bool join_session(const char* dir) {
    if (!dir || !*dir || !private_directory(dir)) return false;
    State joined;
    if (!read_state_file(std::string(dir) + "/state", joined)) return false;
    if (!screen::attach(dir, false)) return false;
    session_directory = dir;
    session_owned = false;
    state = std::move(joined);
    return true;
}

void start_session() {
    // Taken first, so that a second session of the same machine stops before it has made a
    // directory.
    take_machine_lock();
    std::string base = env_or("XDG_RUNTIME_DIR", env_or("TMPDIR", "/tmp"));
    std::string pattern = base + "/roamer-session-XXXXXX";
    // mkdtemp writes the chosen name into pattern and makes the directory with mode 0700, the mode
    // private_directory asks for on joining.
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "Cannot make a session directory in %s\n", base.c_str());
        dos::exit(2);
    }
    session_directory = pattern;
    session_owned = true;
    state = State();
    state.environment = config.environment;
    char host_cwd[PATH_MAX];
    StartPlace place = start_place(config, ::getcwd(host_cwd, sizeof host_cwd) ? host_cwd : "");
    state.current_drive = place.drive;
    state.cwd[place.drive] = place.dir;
    if (!screen::attach(session_directory, true)) {
        std::fprintf(stderr, "Cannot make the session's screen in %s\n", session_directory.c_str());
        dos::exit(2);
    }
    // The state file and the shared memory must exist before the variable below is exported,
    // because a process that finds the variable reads both.
    session_save();
    ::setenv("ROAMER_SESSION", session_directory.c_str(), 1);
    if (!config.headless && !config.terminal_console) screen_link::start_session_screen();
}

} // namespace

void session_open() {
    if (!join_session(std::getenv("ROAMER_SESSION"))) start_session();
}

void session_save() {
    if (session_directory.empty()) return;
    // The text goes to a temporary file that is renamed over the old one, so a reader finds either
    // the old state or the new one, whole. The process number keeps two savers from sharing a
    // temporary file.
    std::string temp = session_directory + "/state." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool written = write_all(fd, state_text(state));
    // The close stands first in the condition so that it runs even after a failed write. On any
    // failure the previous state file stays.
    if (::close(fd) == 0 && written && ::rename(temp.c_str(), state_path().c_str()) == 0) return;
    ::unlink(temp.c_str());
}

void session_reload() {
    if (session_directory.empty()) return;
    State reloaded;
    if (!read_state_file(state_path(), reloaded)) return;
    // The environment is each process's own: it is carried over from the old state and not taken
    // from the file. An unreadable file leaves the state untouched.
    reloaded.environment = std::move(state.environment);
    state = std::move(reloaded);
}

void session_close() {
    if (session_directory.empty()) return;
    session_save();
    // The owner ends the screen while the memory is still attached, and the directory goes after
    // that. A process that joined only saves and detaches.
    if (session_owned) screen_link::end_session();
    screen::detach();
    if (session_owned) {
        std::error_code ignored;
        std::filesystem::remove_all(session_directory, ignored);
        ::unsetenv("ROAMER_SESSION");
    }
    // The machine lock is released after the owner's directory has been removed. Clearing the
    // directory name below makes a second close do nothing.
    if (lock_descriptor >= 0) ::close(lock_descriptor);
    lock_descriptor = -1;
    session_directory.clear();
    session_owned = false;
}

const std::string& session_dir() {
    return session_directory;
}

} // namespace machine

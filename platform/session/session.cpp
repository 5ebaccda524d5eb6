// The session: a private directory named by ROAMER_SESSION holding the state
// file, made by the first process and removed when it ends; one session per
// machine, held by a lock on a file named after drive C:'s real path.
#include "platform/session/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/base/fault.h"
#include "platform/base/fnv.h"
#include "platform/base/host_io.h"
#include "platform/display/screen_shared.h"
#include "platform/dos_calls.h"
#include "platform/session/guest_group.h"
#include "platform/session/session_file.h"
#include "platform/session/session_folders.h"

machine::State machine::state;

namespace machine {
namespace {

std::string session_directory;         // "" until open
bool session_owned = false;            // this process made it and removes it
int lock_descriptor = -1;              // the machine lock
std::string running_session_directory; // the other session's folder, when the lock was held
int session_lock_descriptor = -1;      // the session folder's lock, held shared

std::string state_path() {
    return session_directory + "/state";
}

bool read_state_file(const std::string& path, State& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    return parse_state_text(text.str(), out);
}

// FNV-1a, 64 bits: a stable short name for a path.
std::string path_hash(const std::string& path) {
    std::uint64_t hash = fnv::hash64(path);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? resolved : path;
}

[[noreturn]] void refuse_start(std::string message) {
    throw fault::Fault{"", 0, std::move(message)};
}

// The session holding the machine lock names its folder in the lock file, so
// that a second start can find its screen.
void name_session_in_lock(const std::string& dir) {
    if (::ftruncate(lock_descriptor, 0) != 0) return;
    [[maybe_unused]] bool written = host_io::write_fully(lock_descriptor, dir);
}

std::string session_named_in_lock() {
    char text[PATH_MAX];
    ssize_t got = ::pread(lock_descriptor, text, sizeof text, 0);
    if (got <= 0 || got == static_cast<ssize_t>(sizeof text)) return "";
    std::string dir(text, static_cast<std::size_t>(got));
    return private_directory(dir) ? dir : "";
}

// The message speaks of another session only when a lock is really held.
// Returns the lock's folder.
std::string take_machine_lock() {
    std::string c_real = real_path(config.drives[2].host_dir);
    std::string dir = lock_directory();
    if (dir.empty()) refuse_start("No private folder for the machine lock");
    std::string path = dir + "/roamer-" + path_hash(c_real) + ".lock";
    lock_descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_descriptor < 0)
        refuse_start("Cannot open the machine lock " + path + ": " + std::strerror(errno));
    if (::flock(lock_descriptor, LOCK_EX | LOCK_NB) == 0) return dir;
    if (errno != EWOULDBLOCK)
        refuse_start("Cannot take the machine lock " + path + ": " + std::strerror(errno));
    running_session_directory = session_named_in_lock();
    refuse_start("Another session of this machine is running (drive C: is " + c_real + ")");
}

bool join_session(const char* dir) {
    if (!dir || !*dir || !private_directory(dir)) return false;
    State joined;
    if (!read_state_file(std::string(dir) + "/state", joined)) return false;
    // A session made by hand (the key storm makes one) has no screen yet.
    if (!screen::attach(dir, false) && !screen::attach(dir, true)) return false;
    session_lock_descriptor = hold_session_lock(dir);
    if (session_lock_descriptor < 0) return false;
    session_directory = dir;
    session_owned = false;
    state = std::move(joined);
    return true;
}

void start_session() {
    std::string lock_dir = take_machine_lock();
    std::string passed_over;
    std::string base = session_base(passed_over);
    if (!passed_over.empty())
        std::fprintf(stderr,
                     "The runtime folder %s is not this user's private folder: the session "
                     "folder goes in %s\n",
                     passed_over.c_str(), base.c_str());
    session_directory = make_session_folder(base, lock_dir, session_lock_descriptor);
    if (session_directory.empty()) refuse_start("Cannot make a session directory in " + base);
    name_session_in_lock(session_directory);
    session_owned = true;
    state = State();
    state.environment = config.environment;
    if (!screen::attach(session_directory, true))
        refuse_start("Cannot make the session's screen in " + session_directory + ": " +
                     std::strerror(errno));
    ::setenv("ROAMER_SESSION", session_directory.c_str(), 1);
    note_session_leader(session_directory);
}

} // namespace

bool session_join_or_start() {
    if (join_session(std::getenv("ROAMER_SESSION"))) return false;
    start_session();
    return true;
}

void session_save() {
    if (session_directory.empty()) return;
    std::string temp = session_directory + "/state." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool written = host_io::write_fully(fd, state_text(state));
    if (::close(fd) == 0 && written && ::rename(temp.c_str(), state_path().c_str()) == 0) return;
    ::unlink(temp.c_str());
}

void session_reload() {
    if (session_directory.empty()) return;
    State reloaded;
    if (!read_state_file(state_path(), reloaded)) return;
    reloaded.environment = std::move(state.environment);
    state = std::move(reloaded);
}

void session_leave() {
    if (session_directory.empty()) return;
    session_save();
    screen::detach();
    if (session_owned) {
        end_guest_group(session_directory);
        std::error_code ignored;
        std::filesystem::remove_all(session_directory, ignored);
        ::unsetenv("ROAMER_SESSION");
    }
    if (lock_descriptor >= 0) ::close(lock_descriptor);
    lock_descriptor = -1;
    if (session_lock_descriptor >= 0) ::close(session_lock_descriptor);
    session_lock_descriptor = -1;
    session_directory.clear();
    session_owned = false;
}

const std::string& running_session() {
    return running_session_directory;
}

const std::string& session_dir() {
    return session_directory;
}

bool session_first_process() {
    return session_owned;
}

} // namespace machine

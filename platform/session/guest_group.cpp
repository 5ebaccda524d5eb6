/*
 * Keeps small records in the session folder that name a process by its id and start time, and
 * later finds or kills what they name. The id alone is not enough, since the system gives it out
 * again; the start time, read from /proc, tells the two processes apart. One record names the
 * session's leader, the other the leader of a guest process group. A group is noted while its
 * leader runs, and ending it also removes the record. An empty session folder name makes noting,
 * forgetting and ending do nothing.
 */
#include "platform/session/guest_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/host_io.h"

namespace machine {

namespace {

constexpr const char* record_name = "dosbox.group";

std::string record_path(const std::string& session_dir) {
    return session_dir + "/" + record_name;
}

// The fields of /proc/PID/stat; false when the process is gone.
bool read_stat(pid_t pid, ProcessEntry& entry) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks and parentheses: fields count from the last ')'.
    std::size_t name_end = text.rfind(')');
    // A process that is gone leaves the text empty, so no ')' is found.
    if (name_end == std::string::npos) return false;
    std::istringstream fields(text.substr(name_end + 1));
    std::string state, field;
    long long parent = 0, group = 0;
    // After the name: state, parent and group are fields 3 to 5, the start time field 22.
    if (!(fields >> state >> parent >> group)) return false;
    // Skips fields 6 to 21, so that the next read takes field 22, the start time.
    for (int number = 6; number < 22 && fields >> field; ++number) {
    }
    entry.pid = pid;
    entry.parent = static_cast<pid_t>(parent);
    entry.group = static_cast<pid_t>(group);
    // A dead process waiting to be reaped still has a stat entry, so callers need this to tell it
    // from a running one.
    entry.zombie = state == "Z" || state == "X";
    return static_cast<bool>(fields >> entry.start);
}

// The group's leader may have gone while processes it started stay in the
// group; as long as one does, its id names no other group.
void kill_group_started(pid_t group, unsigned long long started) {
    // 0 means that the leader is gone, a match that it is still the noted one, and another value
    // that its id was reused.
    unsigned long long leader = process_start_time(group);
    if (leader == started) {
        ::kill(-group, SIGKILL);
        return;
    }
    if (leader != 0) return; // the id is another process's now
    // With the leader gone, members are checked one by one. For a group noted at tick 7000, a
    // member started at 7200 is killed and one from 6900 is spared.
    for (const ProcessEntry& entry : list_processes())
        if (entry.group == group && entry.start >= started) ::kill(entry.pid, SIGKILL);
}

// "pid start-time" into a file of the session folder.
void note_process(const std::string& path, pid_t pid) {
    // O_NOFOLLOW refuses a symbolic link at this path, and 0600 keeps a new file to this user.
    // When the open fails, no new record is written.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A process already gone is written with start time 0, which the readers below treat as no
    // record.
    host_io::write_fully(fd, std::to_string(pid) + " " + std::to_string(process_start_time(pid)) +
                                 "\n");
    ::close(fd);
}

} // namespace

void note_session_leader(const std::string& session_dir) {
    if (!session_dir.empty()) note_process(session_dir + "/leader", ::getpid());
}

// Gives -1 for a missing or malformed record, and for a leader that has ended but is not yet
// reaped.
pid_t session_leader(const std::string& session_dir) {
    std::ifstream in(session_dir + "/leader");
    long long pid = 0;
    unsigned long long started = 0;
    if (!(in >> pid >> started) || pid <= 1 || started == 0) return -1;
    ProcessEntry entry;
    bool running = read_stat(static_cast<pid_t>(pid), entry) && !entry.zombie;
    return running && entry.start == started ? static_cast<pid_t>(pid) : -1;
}

unsigned long long process_start_time(pid_t pid) {
    ProcessEntry entry;
    return read_stat(pid, entry) ? entry.start : 0;
}

std::vector<ProcessEntry> list_processes() {
    std::vector<ProcessEntry> found;
    DIR* listing = ::opendir("/proc");
    if (!listing) return found;
    while (const dirent* item = ::readdir(listing)) {
        char* end = nullptr;
        long pid = std::strtol(item->d_name, &end, 10);
        ProcessEntry entry;
        // Names such as "self" give 0 and are skipped, and the check on end drops names with
        // anything after the digits. A process that ends during the scan fails read_stat and is
        // left out.
        if (pid > 0 && *end == '\0' && read_stat(static_cast<pid_t>(pid), entry))
            found.push_back(entry);
    }
    ::closedir(listing);
    return found;
}

std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> children;
    std::string tasks = "/proc/" + std::to_string(parent) + "/task";
    DIR* listing = ::opendir(tasks.c_str());
    // Becomes true once any thread's children file opens, even an empty one. That tells a process
    // without children, whose empty list is returned, from a system without these files, where the
    // full scan follows.
    bool listed = false;
    while (const dirent* task = listing ? ::readdir(listing) : nullptr) {
        if (task->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + task->d_name + "/children");
        listed = listed || static_cast<bool>(in);
        for (long long pid = 0; in >> pid;) children.push_back(static_cast<pid_t>(pid));
    }
    if (listing) ::closedir(listing);
    if (listed) return children;
    for (const ProcessEntry& entry : list_processes())
        if (entry.parent == parent) children.push_back(entry.pid);
    return children;
}

// Call this while the group's leader still exists, since its start time is read now.
void note_guest_group(const std::string& session_dir, pid_t group) {
    if (!session_dir.empty()) note_process(record_path(session_dir), group);
}

void forget_guest_group(const std::string& session_dir) {
    if (!session_dir.empty()) ::unlink(record_path(session_dir).c_str());
}

void end_guest_group(const std::string& session_dir) {
    if (session_dir.empty()) return;
    std::ifstream in(record_path(session_dir));
    long long group = 0;
    unsigned long long started = 0;
    // Ids below 2 must not reach kill with a minus sign: -1 would signal every process this user
    // may signal, and 0 the caller's own group.
    if (in >> group >> started && group > 1 && started != 0)
        kill_group_started(static_cast<pid_t>(group), started);
    // Removed whether or not anything was killed, so a second call finds no record and does
    // nothing.
    forget_guest_group(session_dir);
}

} // namespace machine

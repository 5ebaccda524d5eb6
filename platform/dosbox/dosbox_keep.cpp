// The kept DOSBox's record ("name value" lines in the session folder) and
// the checks that it may serve the next program.
#include "platform/dosbox/dosbox_keep.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/host_io.h"
#include "platform/dosbox/dosbox_guest.h"
#include "platform/session/guest_group.h"

// Keeps, finds and ends the one DOSBox a session holds between programs. The processes of the
// session share its state through a record file: note_kept writes it, take_kept reads it back and
// either hands the DOSBox out or has end_kept clear it away. Process ids are reused, so an owner
// counts as the recorded one only while both its id and its start time match.
extern char** environ;

namespace dosbox {

namespace {

namespace fs = std::filesystem;

constexpr const char* record_name = "dosbox.kept";

std::string record_path(const std::string& session_dir) {
    return session_dir + "/" + record_name;
}

int open_pidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// The owner runs and is the process the record names.
bool owner_running(const Kept& kept) {
    int pidfd = open_pidfd(kept.owner);
    if (pidfd < 0) return false;
    pollfd ended{pidfd, POLLIN, 0};
    // With a zero timeout poll returns 0 while the process runs and 1 once it has ended, since a
    // pidfd turns readable at exit. The start time then rules out a later process that was given
    // the same id.
    bool running =
        ::poll(&ended, 1, 0) == 0 && machine::process_start_time(kept.owner) == kept.started;
    ::close(pidfd);
    return running;
}

// A kept DOSBox that ended while this process was its parent is reaped here.
void reap(pid_t owner) {
    // WNOHANG returns at once if the owner has not ended yet. When it is not our child, waitpid
    // fails with ECHILD and the loop stops; only an interrupted call is repeated.
    while (::waitpid(owner, nullptr, WNOHANG) < 0 && errno == EINTR) {
    }
}

std::optional<Kept> read_record(const std::string& session_dir) {
    std::ifstream in(record_path(session_dir));
    if (!in) return std::nullopt;
    Kept kept;
    std::string line;
    while (std::getline(in, line)) {
        // Only the first blank splits, so a value may hold blanks itself: "work /tmp/a b" gives
        // "work" and "/tmp/a b". A line without a blank is all name with an empty value.
        std::size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::istringstream words(value);
        if (name == "owner") words >> kept.owner >> kept.started;
        if (name == "work") kept.work = value;
        if (name == "letter" && !value.empty()) kept.work_letter = value[0];
        if (name == "fingerprint") kept.fingerprint = value;
        if (name == "mounted") kept.mounted = value;
        if (name == "keyboard") kept.keyboard = value;
        if (name == "cycles") kept.cycles = value;
        if (name == "run") words >> kept.run;
        if (name == "names")
            for (std::string word; words >> word;) kept.names.push_back(word);
    }
    // end_kept passes the negated owner to kill, where 0 would mean our own group and -1 every
    // process we may signal, so ids up to 1 make the record void.
    if (kept.owner <= 1 || kept.started == 0 || kept.work.empty()) return std::nullopt;
    return kept;
}

// The file's identity: another emulator put in its place is another DOSBox.
std::string file_identity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return "-";
    // Device and inode change when another file takes the path, the modification time when the
    // same file is rewritten.
    return path + ":" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A line holds no line end.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

std::string keep_fingerprint(bool sound) {
    std::string text = file_identity(host_io::find_on_path("dosbox")) + " " +
                       file_identity(guest_library()) + (sound ? " sound" : " quiet");
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable = *entry;
        for (const char* name : {"LD_LIBRARY_PATH=", "LD_PRELOAD=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                 "XDG_RUNTIME_DIR=", "PATH="})
            if (variable.starts_with(name)) text += " " + std::string(variable);
    }
    // The record gives this text back through getline, so a line end inside a variable would keep
    // the two from ever comparing equal.
    return one_line(text);
}

std::optional<Kept> take_kept(const std::string& session_dir, const std::string& fingerprint) {
    std::optional<Kept> kept = read_record(session_dir);
    if (!kept) return std::nullopt;
    std::error_code error;
    // The error argument makes a failed lookup count as not waiting instead of throwing.
    bool waiting = fs::exists(fs::path(kept->work) / "run" / "DONE", error);
    if (owner_running(*kept) && waiting && kept->fingerprint == fingerprint) return kept;
    end_kept(session_dir, *kept);
    return std::nullopt;
}

void note_kept(const std::string& session_dir, const Kept& kept) {
    std::string names;
    for (const std::string& name : kept.names) names += (names.empty() ? "" : " ") + name;
    std::string text = "owner " + std::to_string(kept.owner) + " " + std::to_string(kept.started) +
                       "\nwork " + one_line(kept.work) + "\nletter " +
                       std::string(1, kept.work_letter) + "\nfingerprint " + kept.fingerprint +
                       "\nmounted " + kept.mounted + "\nnames " + names + "\nkeyboard " +
                       kept.keyboard + "\ncycles " + one_line(kept.cycles) + "\nrun " +
                       std::to_string(kept.run) + "\n";
    // Written beside the record and renamed over it, so a reader finds the old record or the new
    // one, never half of one.
    std::string temp = record_path(session_dir) + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool written = host_io::write_fully(fd, text);
    // close comes first in the test so that the descriptor is closed even after a failed write. On
    // any failure the temporary file goes and an earlier record stays.
    if (::close(fd) == 0 && written &&
        ::rename(temp.c_str(), record_path(session_dir).c_str()) == 0)
        return;
    ::unlink(temp.c_str());
}

void end_kept(const std::string& session_dir, const Kept& kept, bool remove_work) {
    // The negative id reaches the whole group the owner leads.
    if (owner_running(kept)) ::kill(-kept.owner, SIGKILL);
    reap(kept.owner);
    machine::forget_guest_group(session_dir);
    std::error_code ignored;
    if (remove_work) fs::remove_all(kept.work, ignored);
    ::unlink(record_path(session_dir).c_str());
}

void forget_kept(const std::string& session_dir) {
    ::unlink(record_path(session_dir).c_str());
}

void signal_kept(pid_t owner, int signal) {
    // The owner's children are the group but itself: what DOSBox leaves
    // comes to the owner, its subreaper.
    for (pid_t child : machine::children_of(owner)) ::kill(child, signal);
}

int session_lifeline(const std::string& session_dir) {
    // With no leader noted, pidfd stays -1 and is returned as it is; otherwise the descriptor is
    // the caller's to close.
    pid_t leader = machine::session_leader(session_dir);
    int pidfd = leader > 0 ? open_pidfd(leader) : -1;
    // Still the noted process once it is held: its id was not used again meanwhile.
    if (pidfd >= 0 && machine::session_leader(session_dir) != leader) {
        ::close(pidfd);
        return -1;
    }
    return pidfd;
}

} // namespace dosbox

// The run's processes. This process forks the owner; the owner leads a new
// process group, is a subreaper for what the emulator leaves, and starts
// the emulator in its group. The owner watches a pipe whose write end only
// this process holds: when it reads its end, this process is gone, and the
// owner kills its group, itself included. The owner does no more than calls
// that are safe after a fork, since this process may have threads.
#include "platform/dosbox/dosbox_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/session/guest_group.h"

namespace dosbox {

namespace {

constexpr int owner_poll_ms = 20; // while the stopped group goes, and without pidfds

std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (std::string& word : words) out.push_back(word.data());
    out.push_back(nullptr);
    return out;
}

int exit_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int open_pidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// In the emulator's process, between fork and exec.
[[noreturn]] void become_emulator(char* const argv[], char* const envp[], const char* cwd,
                                  pid_t owner) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The owner may have gone before the signal was asked for.
    if (::getppid() != owner) ::_exit(127);
    if (::chdir(cwd) != 0) ::_exit(127);
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(argv[0], argv, envp);
    ::_exit(127);
}

volatile sig_atomic_t stopping = 0;

// The owner passes a request to end to its whole group, once; it stays
// itself.
void pass_on_end(int) {
    if (stopping) return;
    stopping = 1;
    ::kill(0, SIGTERM);
}

bool gone(int lifeline) {
    pollfd end{lifeline, POLLIN, 0};
    return ::poll(&end, 1, 0) > 0;
}

// Asked to end, the owner waits for every process it has (what the group
// left comes to it) until they have gone or it is killed.
[[noreturn]] void wait_for_the_rest(int code, int lifeline) {
    for (;;) {
        int status = 0;
        pid_t done;
        while ((done = ::waitpid(-1, &status, WNOHANG)) > 0) {
        }
        if (done < 0 && errno == ECHILD) ::_exit(code);
        pollfd end{lifeline, POLLIN, 0};
        if (::poll(&end, 1, owner_poll_ms) > 0) ::kill(0, SIGKILL);
    }
}

// The owner holds nothing of this process's but its lifeline: a kept
// DOSBox outlives this process, and nothing this process opened (its pipes,
// its locks, a redirection's file) may stay open with it.
int keep_only_lifeline(int lifeline) {
    int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) ::dup2(null, fd);
    if (::dup2(lifeline, 3) != 3) ::_exit(127);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    ::syscall(SYS_close_range, 4U, ~0U, 0U);
    return 3;
}

// The owner's wait: for the emulator, or for this process to be gone.
[[noreturn]] void own_run(char* const argv[], char* const envp[], const char* cwd, int lifeline) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    lifeline = keep_only_lifeline(lifeline);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &ending, nullptr);
    struct sigaction pass = {};
    pass.sa_handler = pass_on_end;
    sigemptyset(&pass.sa_mask);
    ::sigaction(SIGTERM, &pass, nullptr);
    for (int signal : {SIGINT, SIGQUIT, SIGHUP}) ::signal(signal, SIG_IGN);
    pid_t owner = ::getpid();
    pid_t emulator = ::fork();
    if (emulator == 0) become_emulator(argv, envp, cwd, owner);
    if (emulator < 0) ::_exit(127);
    int emulator_fd = open_pidfd(emulator);
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    for (;;) {
        pollfd set[2] = {{lifeline, POLLIN, 0}, {emulator_fd, POLLIN, 0}};
        ::poll(set, emulator_fd >= 0 ? 2 : 1, emulator_fd >= 0 ? -1 : owner_poll_ms);
        if (gone(lifeline)) ::kill(0, SIGKILL);
        int status = 0;
        pid_t done = ::waitpid(emulator, &status, WNOHANG);
        if (done == emulator) {
            if (stopping) wait_for_the_rest(exit_code(status), lifeline);
            ::_exit(exit_code(status));
        }
        if (done < 0 && errno != EINTR) ::_exit(127);
    }
}

using machine::children_of;

// What the run left with this process, the subreaper: killed and reaped,
// until no new child is left (each one's own children come here as it ends).
void end_adopted(const std::vector<pid_t>& kept) {
    for (;;) {
        std::vector<pid_t> adopted;
        for (pid_t child : children_of(::getpid()))
            if (std::find(kept.begin(), kept.end(), child) == kept.end()) adopted.push_back(child);
        if (adopted.empty()) return;
        for (pid_t child : adopted) ::kill(child, SIGKILL);
        for (pid_t child : adopted)
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
}

} // namespace

Child start_child(const std::vector<std::string>& words, const std::vector<std::string>& env,
                  const std::string& cwd, int given_lifeline) {
    std::vector<std::string> argv_words = words, env_words = env;
    std::vector<char*> argv = pointers(argv_words), envp = pointers(env_words);
    Child child;
    // Without a lifeline given, this process's end is the owner's: a pipe whose
    // write end only this process holds.
    int lifeline[2] = {given_lifeline, -1};
    if (given_lifeline < 0 && ::pipe2(lifeline, O_CLOEXEC) != 0) return child;
    child.kept = children_of(::getpid());
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    child.pid = ::fork();
    if (child.pid == 0) own_run(argv.data(), envp.data(), cwd.c_str(), lifeline[0]);
    if (given_lifeline < 0) ::close(lifeline[0]);
    if (child.pid < 0) {
        if (lifeline[1] >= 0) ::close(lifeline[1]);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        return child;
    }
    child.lifeline = lifeline[1];
    ::setpgid(child.pid, child.pid); // also here, so no kill of the group can miss it
    child.pidfd = open_pidfd(child.pid);
    return child;
}

Child watch_owner(pid_t owner) {
    Child child;
    child.pid = owner;
    child.pidfd = open_pidfd(owner);
    // Ending it ends what it left with this process, never this process's own.
    child.kept = children_of(::getpid());
    return child;
}

void release_child(Child& child) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (child.pidfd >= 0) ::close(child.pidfd);
    if (child.lifeline >= 0) ::close(child.lifeline);
    child = Child{};
}

std::optional<int> child_status(const Child& child) {
    if (child.pid < 0) return -1;
    siginfo_t info = {};
    // Not reaped yet: while the owner is a zombie its id names no other group.
    while (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno == EINTR) continue;
        // Another process's child: ended once its pidfd is readable.
        pollfd ended{child.pidfd, POLLIN, 0};
        if (errno == ECHILD && child.pidfd >= 0 && ::poll(&ended, 1, 0) == 0) return std::nullopt;
        return 255;
    }
    if (info.si_pid != child.pid) return std::nullopt;
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void ask_end(const Child& child) {
    if (child.pid > 0) ::kill(child.pid, SIGTERM);
}

void end_child(Child& child) {
    if (child.pid > 0) {
        ::kill(-child.pid, SIGKILL);
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        end_adopted(child.kept);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    if (child.pidfd >= 0) ::close(child.pidfd);
    if (child.lifeline >= 0) ::close(child.lifeline);
    child = Child{};
}

} // namespace dosbox

/*
 * Starts a program as leader of its own process group, polls it and ends it. The child half of
 * start_child never returns: it execs or exits with 127, so a failed exec appears as that status
 * and not as pid -1. child_status and kill_child reap the process and then reset the Child, so
 * later calls cannot reach a reused pid.
 */
#include "platform/programs/dosbox_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace dosbox {

namespace {

// The result borrows the strings' buffers, so words must outlive it unchanged; exec needs the
// closing null.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (std::string& word : words) out.push_back(word.data());
    out.push_back(nullptr);
    return out;
}

// In the child, between fork and exec: only calls safe after a fork.
[[noreturn]] void become_dosbox(char* const argv[], char* const envp[], const char* cwd,
                                pid_t parent) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the signal was asked for.
    if (::getppid() != parent) ::_exit(127);
    int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) ::dup2(null, fd);
    if (::chdir(cwd) != 0) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals and the signal mask survive exec, so both are reset here.
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    ::execvpe(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

Child start_child(const std::vector<std::string>& words, const std::vector<std::string>& env,
                  const std::string& cwd) {
    // Copied and laid out before the fork, since allocating in the child may deadlock on a lock
    // another thread held.
    std::vector<std::string> argv_words = words, env_words = env;
    std::vector<char*> argv = pointers(argv_words), envp = pointers(env_words);
    pid_t parent = ::getpid();
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) become_dosbox(argv.data(), envp.data(), cwd.c_str(), parent);
    if (child.pid < 0) return child;
    ::setpgid(child.pid, child.pid); // also here, so no kill of the group can miss it
    child.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));
    return child;
}

std::optional<int> child_status(Child& child) {
    if (child.pid < 0) return -1;
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(child.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == 0) return std::nullopt;
    if (child.pidfd >= 0) ::close(child.pidfd);
    child = Child{};
    if (done < 0) return -1;
    // A death by signal is reported shell-style: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ask_end(const Child& child) {
    if (child.pid > 0) ::kill(child.pid, SIGTERM);
}

void kill_child(Child& child) {
    // Without a child, -pid would name process 1 or the caller's own group.
    if (child.pid <= 0) return;
    ::kill(-child.pid, SIGKILL);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (child.pidfd >= 0) ::close(child.pidfd);
    child = Child{};
}

} // namespace dosbox

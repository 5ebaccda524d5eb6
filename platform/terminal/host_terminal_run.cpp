// Relaying a host program while it runs: its output into the cells, the
// machine's keys to its input, a hang-up when the window closes. It sleeps
// in poll until output, a key or the child's end arrives.
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/base/host_io.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/host_terminal_internal.h"

namespace host_terminal {
namespace {

constexpr std::size_t read_size = 16384;
// A child that writes without pause is still shown after this much.
constexpr std::size_t shown_every = 256 * 1024;

struct Running {
    const Hooks& hooks;
    Relay& relay;
    const Pty& pty;
    pid_t child;
    bool wake_open;           // the wake descriptor is still polled
    bool master_open = true;  // the master is still polled
    bool screen_gone = false; // drain() found the wake descriptor's end
    bool hung_up = false;
    bool killed = false;
    bool held_return = false; // see written_bytes
    screen::TextScreen cells{};
};

void echo(Running& running, std::string_view passed) {
    std::string written = running.pty.adds_returns()
                              ? written_bytes(passed, running.held_return)
                              : written_bytes("", running.held_return) + std::string(passed);
    if (!written.empty()) running.hooks.echo(written);
}

// Reads what the child has written; false when there was nothing.
bool relay_output(Running& running) {
    char buffer[read_size];
    std::size_t total = 0;
    while (total < shown_every) {
        ssize_t got = ::read(running.pty.master, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::string_view bytes(buffer, static_cast<std::size_t>(got));
        feed(running.relay, bytes);
        host_io::write_fully(running.pty.master, take_replies(running.relay));
        if (running.hooks.echo) echo(running, bytes);
        total += bytes.size();
    }
    if (total == 0) return false;
    copy_cells(running.relay, running.cells);
    if (running.hooks.show) running.hooks.show(running.cells);
    return true;
}

// As a terminal's hang-up: the child's group and the terminal's foreground
// group, when the child has handed the terminal to another.
void signal_child(const Running& running, int signal) {
    ::kill(-running.child, signal);
    pid_t foreground = ::tcgetpgrp(running.pty.master);
    if (foreground > 0 && foreground != running.child) ::kill(-foreground, signal);
}

void watch_window(Running& running) {
    const Hooks& hooks = running.hooks;
    if (!running.hung_up &&
        (running.screen_gone || (hooks.window_closed && hooks.window_closed()))) {
        signal_child(running, SIGHUP);
        running.hung_up = true;
    }
    if (running.hung_up && !running.killed && hooks.overdue && hooks.overdue()) {
        signal_child(running, SIGKILL);
        running.killed = true;
    }
}

// Keys go to the child until the window closes; from then on the child has
// its hang-up, and the buffer's answers for closing are not for it.
void take_wake(Running& running) {
    const Hooks& hooks = running.hooks;
    if (!hooks.drain || !hooks.drain()) {
        running.wake_open = false;
        running.screen_gone = true;
    }
    watch_window(running);
    if (running.hung_up || !hooks.take_key) return;
    for (int key; (key = hooks.take_key()) >= 0;)
        // A full input queue drops the rest, as a full type-ahead buffer does.
        host_io::write_fully(running.pty.master,
                             key_bytes(running.relay, static_cast<std::uint16_t>(key)));
}

// Polls until the child ends, or kills it when polling fails.
void relay_until_end(Running& running, int child_end) {
    for (;;) {
        watch_window(running);
        pollfd watched[3] = {{running.master_open ? running.pty.master : -1, POLLIN, 0},
                             {child_end, POLLIN, 0},
                             {running.wake_open ? running.hooks.wake_fd : -1, POLLIN, 0}};
        if (::poll(watched, 3, -1) < 0) {
            if (errno == EINTR) continue;
            signal_child(running, SIGKILL);
            return;
        }
        if (watched[0].revents && !relay_output(running) && (watched[0].revents & ~POLLIN))
            running.master_open = false;
        if (watched[2].revents) take_wake(running);
        if (watched[1].revents) return;
    }
}

int reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::string written_bytes(std::string_view passed, bool& held) {
    std::string written;
    written.reserve(passed.size() + 1);
    if (held && (passed.empty() || passed[0] != '\n')) written += '\r';
    held = false;
    // Runs up to each CR go out whole; a CR goes out unless an LF follows.
    for (std::size_t at = 0; at < passed.size();) {
        std::size_t cr = passed.find('\r', at);
        if (cr == std::string_view::npos) cr = passed.size();
        written.append(passed, at, cr - at);
        if (cr + 1 == passed.size())
            held = true;
        else if (cr + 1 < passed.size() && passed[cr + 1] != '\n')
            written += '\r';
        at = cr + 1;
    }
    return written;
}

int run(const std::vector<std::string>& argv, const std::string& cwd, int input_fd, int output_fd,
        const screen::TextScreen& seed, const Hooks& hooks) {
    Pty pty;
    if (!pty.ok()) return -1;
    auto relay = make_relay(seed);
    pid_t child = start_child(argv, cwd, input_fd, output_fd, hooks.wake_fd >= 0, pty);
    if (child < 0) return -1;
    int child_end = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    Running running{hooks, *relay, pty, child, hooks.wake_fd >= 0};
    if (child_end < 0) {
        // Without a pidfd nothing would wake us at its end.
        signal_child(running, SIGKILL);
        reap(child);
        return -1;
    }
    relay_until_end(running, child_end);
    ::close(child_end);
    relay_output(running);
    if (hooks.echo) echo(running, "");
    return reap(child);
}

} // namespace host_terminal

// roamer-screen: the session's one window. Started by the session's first
// process with the listening socket as descriptor 3; lives until that
// process ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/display/screen_protocol.h"
#include "platform/screen_process/events.h"
#include "platform/screen_process/listener.h"
#include "platform/screen_process/present.h"
#include "platform/screen_process/window.h"
#include "platform/screen_process/window_manager.h"

namespace screen_process {

// The one definition of the record declared extern in screen_state.h; start fills it in before
// run.
State current;

namespace {

// Held shared for the whole life: the session is not over while it shows.
bool hold_session_lock(const std::string& session_dir) {
    std::string path = session_dir + "/" + screen::lock_name;
    // The descriptor is left open on purpose: closing it would release the lock. LOCK_SH waits
    // while another holder has the lock exclusively.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 && ::flock(fd, LOCK_SH) == 0;
}

// A pidfd turns readable when its process ends, so the same poll that waits for sockets notices
// it. The result is negative when the pid no longer exists.
int watch(int pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void set_status(State& screen, screen::WindowStatus status, const std::string& failure) {
    // Held over both writes, so a reader taking the lock sees a status with its own failure text,
    // which is cut to fit.
    screen::Locked lock(*screen.memory);
    screen::WindowState& state = screen.memory->window;
    state.status = status;
    std::snprintf(state.failure, sizeof state.failure, "%s", failure.c_str());
}

void prepare_listening_socket() {
    ::fcntl(screen::listen_descriptor, F_SETFD, FD_CLOEXEC);
    ::fcntl(screen::listen_descriptor, F_SETFL,
            ::fcntl(screen::listen_descriptor, F_GETFL) | O_NONBLOCK);
}

int start(int argc, char** argv) {
    std::string error;
    std::optional<Arguments> arguments =
        parse_arguments(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!arguments) {
        std::fprintf(stderr, "roamer-screen: %s\n", error.c_str());
        return 2;
    }
    State& screen = current;
    screen.arguments = *arguments;
    ::signal(SIGPIPE, SIG_IGN);
    // Non-blocking, because a connection can vanish between poll and accept, and accept would then
    // wait.
    prepare_listening_socket();
    int watch_fd = watch(screen.arguments.watch_pid);
    if (watch_fd < 0) return 0; // the session has already ended
    if (!hold_session_lock(screen.arguments.session_dir) ||
        !screen::attach(screen.arguments.session_dir, false)) {
        std::fprintf(stderr, "roamer-screen: no session in %s\n",
                     screen.arguments.session_dir.c_str());
        return 1;
    }
    screen.memory = &screen::shared();
    set_status(screen, screen::WindowStatus::opening, "");
    std::string failure;
    if (!open_window(screen, failure)) {
        // Written before refuse_first answers, so a program that receives msg_failed can already
        // read the reason.
        set_status(screen, screen::WindowStatus::failed, failure);
        refuse_first(screen::listen_descriptor, watch_fd);
        return 1;
    }
    note_desktop_layout(screen);
    // The event type must exist before the listener thread starts posting with it.
    screen.message_event = SDL_RegisterEvents(1);
    present(screen);
    // Set after the first picture is shown and before anyone is accepted: a program that receives
    // msg_ready finds the status ready.
    set_status(screen, screen::WindowStatus::ready, "");
    start_listener(screen::listen_descriptor, watch_fd, screen.message_event);
    run(screen);
}

} // namespace

} // namespace screen_process

int main(int argc, char** argv) {
    return screen_process::start(argc, argv);
}

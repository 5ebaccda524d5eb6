// The program side of the screen: a socket to the screen process of the
// session, one byte a message, and the shared memory for everything else.
#include "platform/link/screen_link.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/screen_protocol.h"
#include "platform/display/screen_shared.h"
#include "platform/display/typeahead.h"
#include "platform/session/machine.h"
#include "platform/session/session.h"

// Ties a process to its screen through one connection, made on first need by connect_to_screen and
// shared by the calls that send, drain or sleep. Once that connection fails or is lost, gone
// blocks new tries until start_screen or close_graphics_window clears it. After the first byte,
// what the screen sends is just a wake-up and is thrown away; the news itself is in shared memory.
// A screen started here is ended in a fixed order: msg_end, waiting for it to close its end, then
// reaping the process.
extern char** environ;

namespace screen_link {
namespace {

using machine::config;

int connection = -1;               // to the screen; -1 before the first use or once it is gone
bool gone = false;                 // the screen closed the connection or could not be reached
pid_t started_screen = -1;         // the screen this process started and waits for at its end
bool graphics_window_open = false; // console = terminal: initgraph opened one

std::string socket_path() {
    return machine::session_dir() + "/" + screen::socket_name;
}

} // namespace

std::string screen_program() {
    const char* chosen = std::getenv("ROAMER_SCREEN");
    // An empty variable counts as unset. A chosen path is returned unchecked, so a wrong one shows
    // up when the spawn fails.
    if (chosen && *chosen) return chosen;
    if (::access(ROAMER_SCREEN_PATH, X_OK) == 0) return ROAMER_SCREEN_PATH;
    return ROAMER_INSTALLED_SCREEN_PATH;
}

namespace {

sockaddr_un socket_address(const std::string& path = socket_path()) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and that byte is still zero from the
    // initializer, so the path is terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Bound and listening, above the standard descriptors and the screen's 3.
int make_listener() {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A socket file already at this path would make bind fail with EADDRINUSE, so it is removed
    // first.
    sockaddr_un address = socket_address();
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    // Duplicates to the lowest free descriptor from 10 up. A listener at 0, 1 or 2 would be
    // overwritten by the /dev/null opens in spawn_screen before it could be copied to its final
    // place.
    int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

std::vector<std::string> screen_arguments(bool graphics_only) {
    std::vector<std::string> words{screen_program(), "--session", machine::session_dir(), "--watch",
                                   std::to_string(::getpid())};
    if (config.scale > 0) words.insert(words.end(), {"--scale", std::to_string(config.scale)});
    words.insert(words.end(), {"--aspect", config.square ? "square" : "4:3"});
    const machine::State& state = machine::state;
    // Once a window has been placed, its remembered full-screen state outranks the configuration:
    // a user who left full screen gets a plain window next time, even with config.fullscreen set.
    bool fullscreen = state.window_placed ? state.window_fullscreen : config.fullscreen;
    if (fullscreen) words.push_back("--fullscreen");
    if (graphics_only) {
        words.push_back("--graphics-only");
        if (state.window_placed)
            words.insert(words.end(), {"--place", std::to_string(state.window_x) + "," +
                                                      std::to_string(state.window_y)});
    }
    return words;
}

// Detached: a session of its own, nothing inherited but the listener.
pid_t spawn_screen(int listener, bool graphics_only) {
    std::vector<std::string> words = screen_arguments(graphics_only);
    // argv points into the strings of words, so words must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    // File actions run in the order they were added. The copy made here lacks the close-on-exec
    // flag and so survives into the screen; closing everything above it has to come afterwards, or
    // the listener would be gone before it was copied.
    posix_spawn_file_actions_adddup2(&actions, listener, screen::listen_descriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, screen::listen_descriptor + 1);
    // A spawned process inherits the caller's signal mask, and exec keeps it; the empty set keeps
    // signals blocked here from staying blocked in the screen.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // posix_spawn returns an error number and leaves pid unspecified on failure, hence the
    // explicit -1. argv[0] is taken as a path, with no search of PATH.
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// The first byte of a connection says whether the window is up.
bool connect_to_screen() {
    if (connection >= 0) return true;
    if (gone || machine::session_dir().empty()) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = socket_address();
    char first = 0;
    // The read still blocks here, so this waits for as long as the screen takes to open its
    // window. A screen that exits first ends the read without a byte, which counts as not ready.
    bool ready = fd >= 0 &&
                 ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 TEMP_FAILURE_RETRY(::read(fd, &first, 1)) == 1 && first == screen::msg_ready;
    if (!ready) {
        if (fd >= 0) ::close(fd);
        gone = true;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    connection = fd;
    return true;
}

void send_message(char message) {
    // MSG_NOSIGNAL turns a vanished screen into a failed send instead of a fatal SIGPIPE. The
    // result is ignored; drain is what notices the loss.
    if (connect_to_screen()) ::send(connection, &message, 1, MSG_NOSIGNAL);
}

// Until the screen has closed its end: it exits after the message.
void wait_until_gone() {
    if (connection < 0) return;
    ::fcntl(connection, F_SETFL, ::fcntl(connection, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is blocking again, so the loop sleeps between reads. Wake bytes still in the
    // socket are discarded until end of file or an error.
    char bytes[64];
    while (true) {
        ssize_t got = ::read(connection, bytes, sizeof bytes);
        if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    ::close(connection);
    connection = -1;
}

void reap(pid_t& pid) {
    // waitpid with -1 would wait for any child, so an unset pid must stop here. Resetting pid
    // below makes a second call harmless.
    if (pid <= 0) return;
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

// Starts a screen and waits until it answers; false when no window opened.
bool start_screen(bool graphics_only) {
    {
        screen::Locked locked(screen::shared());
        screen::shared().window.status = screen::WindowStatus::opening;
        screen::shared().window.failure[0] = '\0';
    }
    // Listening starts before the spawn, so the connection can queue in the backlog while the new
    // process is still starting up.
    int listener = make_listener();
    pid_t pid = listener >= 0 ? spawn_screen(listener, graphics_only) : -1;
    // With this copy left open, the socket would outlive a screen that died early, and
    // connect_to_screen could wait forever for its first byte.
    if (listener >= 0) ::close(listener);
    gone = false;
    if (pid > 0 && connect_to_screen()) {
        started_screen = pid;
        return true;
    }
    // Returns at once for -1, otherwise waits for the child to exit; the failed status is written
    // after that, so the child can no longer overwrite it.
    reap(pid);
    screen::Locked locked(screen::shared());
    screen::shared().window.status = screen::WindowStatus::failed;
    return false;
}

} // namespace

void say_no_window() {
    const char* why = screen::shared().window.failure;
    // start_screen empties the failure text before each start, so an empty one means no reason was
    // recorded.
    std::fprintf(stderr, "No window: %s\n", *why ? why : "the screen did not start");
}

bool start_session_screen() {
    return start_screen(false);
}

bool open_graphics_window(bool say_why) {
    if (!start_screen(true)) {
        if (say_why) say_no_window();
        return false;
    }
    graphics_window_open = true;
    return true;
}

void close_graphics_window() {
    if (!graphics_window_open) return;
    send_message(screen::msg_end);
    wait_until_gone();
    reap(started_screen);
    graphics_window_open = false;
    gone = false;
    screen::Shared& memory = screen::shared();
    screen::Locked locked(memory);
    // The screen has exited by now, so these values are final. The next screen_arguments passes
    // them on as --place and --fullscreen.
    if (!memory.window.placed) return;
    machine::state.window_placed = true;
    machine::state.window_x = memory.window.x;
    machine::state.window_y = memory.window.y;
    machine::state.window_fullscreen = memory.window.fullscreen;
}

bool console_on_screen() {
    if (config.headless || config.terminal_console) return false;
    screen::WindowStatus status = screen::shared().window.status;
    return status == screen::WindowStatus::ready;
}

bool has_window() {
    if (config.headless) return false;
    return config.terminal_console ? graphics_window_open : console_on_screen();
}

void notify_change() {
    // note_change must come first: the change is recorded in shared memory even when there is no
    // window to tell.
    if (screen::note_change(screen::shared()) && has_window()) send_message(screen::msg_drawn);
}

int wake_descriptor() {
    // drain may close this descriptor, so ask for it anew before each wait rather than keeping it.
    return connect_to_screen() ? connection : -1;
}

bool drain() {
    if (!connect_to_screen()) return false;
    char bytes[64];
    while (true) {
        ssize_t got = ::read(connection, bytes, sizeof bytes);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        // EAGAIN means the socket is empty and the screen still there. End of file or another
        // error falls through and is treated as the window closing.
        if (got < 0 && errno == EAGAIN) return true;
        ::close(connection);
        connection = -1;
        gone = true;
        mark_closed();
        return false;
    }
}

void wait_for_wake() {
    if (!connect_to_screen()) return;
    pollfd watch{connection, POLLIN, 0};
    // Nothing is read here, so the next wait returns at once unless drain has emptied the socket
    // in between.
    while (::poll(&watch, 1, -1) < 0 && errno == EINTR) {
    }
}

void mark_closed() {
    screen::Shared& memory = screen::shared();
    screen::Locked locked(memory);
    // The first call sets the time from which keyboard::quit_overdue counts; later calls must not
    // push it back.
    if (memory.window.closed) return;
    memory.window.closed = true;
    memory.window.closed_at_ms = screen::monotonic_ms();
    // keyboard::give_quit_key adds a key only to an empty buffer, so leftover keys would delay the
    // Esc and y that end the program.
    typeahead::clear(memory.keys);
}

namespace {

std::uint32_t layouts_read() {
    screen::Locked locked(screen::shared());
    return screen::shared().window.layouts_read;
}

// Until the screen has counted a read past before, or a second has gone.
void wait_for_layout_read(std::uint32_t before) {
    auto deadline = screen::monotonic_ms() + 1000;
    while (layouts_read() == before) {
        // Any message can end the poll, so the remainder is worked out each turn: after 300 ms,
        // 700 are left. It is tested before polling because a negative timeout would wait forever.
        long left = static_cast<long>(deadline - screen::monotonic_ms());
        pollfd watch{connection, POLLIN, 0};
        if (left <= 0 || ::poll(&watch, 1, static_cast<int>(left)) < 0 || !drain()) return;
    }
}

} // namespace

std::string desktop_layout() {
    if (has_window() && connect_to_screen()) {
        // Taken before the request, or a quick answer would already be counted and the wait would
        // run its full second. On a timeout the last known layout is returned.
        std::uint32_t before = layouts_read();
        send_message(screen::msg_read_layout);
        wait_for_layout_read(before);
    }
    screen::Locked locked(screen::shared());
    return screen::shared().window.desktop_layout;
}

namespace {

// The token a desktop gives the program it starts, when it is one line.
std::string activation_token() {
    const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
    std::string text = token ? token : "";
    // raise_window_of ends its message with a newline, so a token containing one would cut it
    // short.
    bool sendable = text.size() <= screen::longest_token && text.find('\n') == std::string::npos;
    return sendable ? text : "";
}

// The screen answers a connection at once: one that does not is stuck or
// starting, and the refused start does not wait on it.
bool first_byte_within(int fd, char& first, int ms) {
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, ms) == 1 && TEMP_FAILURE_RETRY(::read(fd, &first, 1)) == 1;
}

} // namespace

void raise_window_of(const std::string& session_dir) {
    // Uses a socket of its own, since connection belongs to this process's session and not to the
    // one being raised.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un address = socket_address(session_dir + "/" + screen::socket_name);
    char first = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        first_byte_within(fd, first, 2000) && first == screen::msg_ready) {
        std::string message = screen::msg_raise + activation_token() + "\n";
        [[maybe_unused]] ssize_t sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    }
    ::close(fd);
}

void end_session() {
    // Applies to the process that started the session's screen; an open graphics window is left to
    // close_graphics_window. If the connection is already lost, the next two calls do nothing and
    // reap waits for the exit.
    if (started_screen <= 0 || graphics_window_open) return;
    send_message(screen::msg_end);
    wait_until_gone();
    reap(started_screen);
}

} // namespace screen_link

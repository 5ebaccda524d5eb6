/*
 * Runs the screen program against a session directory made by hand, with the test standing in for
 * both the session's first process and the programs that connect. Building a Session attaches the
 * shared memory, opens the listening socket and forks an idle process to be watched. start() then
 * forks again and executes the screen with that socket on an agreed descriptor, and connect()
 * opens a test's own link to it. Single bytes travel over the link, while the state they speak of
 * lies in shared memory. Failed steps on the sockets and the memory are recorded as gtest
 * failures, not thrown, so the destructor still runs.
 */
#include "tests/support/scenario_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/display/screen_protocol.h"

extern char** environ;

namespace screen_test {

namespace fs = std::filesystem;

namespace {

sockaddr_un address_of(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed struct and the size less one keep the path null-terminated; a path too long for
    // the field is cut.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    return address;
}

int listen_on(const fs::path& socket) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = address_of(socket);
    // Listening before the screen starts lets a test connect at once: connections wait in the
    // backlog until the screen accepts them.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0)
        ADD_FAILURE() << "no socket at " << socket;
    return fd;
}

// Drops the inherited display choices, so the screen opens on the test's display and not on the
// developer's desktop.
std::vector<std::string> environment_for(const desktop::VirtualDisplay& display) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER")
            env.push_back(text);
    }
    env.push_back("DISPLAY=" + display.name());
    return env;
}

// The pointers lead into words, which must outlive the list and stay unchanged. execve needs the
// null at the end.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (auto& word : words) list.push_back(word.data());
    list.push_back(nullptr);
    return list;
}

} // namespace

Session::Session() {
    char pattern[] = "/tmp/roamer-screen-test-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    if (!screen::attach(dir_, true)) ADD_FAILURE() << "no shared memory in " << dir_;
    listen_fd_ = listen_on(dir_ / screen::socket_name);
    watched_ = ::fork();
    if (watched_ == 0) {
        // The child must not return into the test program, so it sleeps here until end_watched()
        // kills it.
        for (;;) ::pause();
    }
}

Session::~Session() {
    for (int fd : connections_) ::close(fd);
    // The screen goes before the process it watches, so that the watched process's end plays no
    // part in an ordinary teardown.
    desktop::stop(screen_);
    end_watched();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    screen::detach();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

pid_t Session::start(const desktop::VirtualDisplay& display,
                     const std::vector<std::string>& options,
                     const std::vector<std::string>& extra_environment) {
    std::vector<std::string> words{ROAMER_SCREEN_PATH, "--session", dir_.string(), "--watch",
                                   std::to_string(watched_)};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<std::string> env = environment_for(display);
    // Added after the filter, so a test can still set SDL_VIDEODRIVER itself.
    env.insert(env.end(), extra_environment.begin(), extra_environment.end());
    std::vector<char*> argv = pointers(words), envp = pointers(env);
    std::string log = (dir_ / "screen.log").string();
    screen_ = ::fork();
    if (screen_ == 0) {
        int null_fd = ::open("/dev/null", O_RDWR);
        // Truncated on each start, so log() gives the output of the latest one.
        int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null_fd, 0), ::dup2(log_fd, 1), ::dup2(log_fd, 2);
        // dup2 onto itself would keep close-on-exec.
        if (listen_fd_ == screen::listen_descriptor)
            ::fcntl(listen_fd_, F_SETFD, 0);
        else
            ::dup2(listen_fd_, screen::listen_descriptor);
        ::execve(argv[0], argv.data(), envp.data());
        // Leaves without running the test program's exit handlers or flushing its copied buffers a
        // second time.
        _exit(127);
    }
    return screen_;
}

int Session::connect() {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = address_of(dir_ / screen::socket_name);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        ADD_FAILURE() << "no connection to the screen";
    // The session owns the descriptor and closes it; a test must not close it too.
    connections_.push_back(fd);
    return fd;
}

void Session::drawn(int fd) {
    if (screen::note_change(memory())) send_message(fd, screen::msg_drawn);
}

void Session::end_watched() {
    // A second call must do nothing: kill with -1 would signal every process the user may signal.
    if (watched_ <= 0) return;
    ::kill(watched_, SIGKILL);
    ::waitpid(watched_, nullptr, 0);
    watched_ = -1;
}

std::string Session::log() const {
    std::ifstream in(dir_ / "screen.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int next_message(int fd, std::chrono::milliseconds limit) {
    pollfd one{fd, POLLIN, 0};
    // A timeout and a failed poll both give 0. A closed connection wakes poll as well, and the
    // read then turns it into -1.
    if (::poll(&one, 1, static_cast<int>(limit.count())) <= 0) return 0;
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? static_cast<unsigned char>(byte) : -1;
}

void send_message(int fd, char message) {
    // Without MSG_NOSIGNAL, a screen that has closed its end would kill the test with SIGPIPE
    // instead of failing it.
    if (::send(fd, &message, 1, MSG_NOSIGNAL) != 1) ADD_FAILURE() << "the screen is gone";
}

} // namespace screen_test

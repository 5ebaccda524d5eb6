// A session directory as the session's first process makes it (the shared
// memory, the lock, the listening socket) with roamer-screen started on it
// by hand, and a program's connection to it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display/screen_shared.h"
#include "tests/support/scenario_desktop.h"

namespace screen_test {

class Session {
  public:
    Session();  // a fresh directory, a process for the screen to watch
    ~Session(); // stops both and removes the directory
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // roamer-screen on display with the line's options after --session and
    // --watch, and extra variables in its environment.
    pid_t start(const desktop::VirtualDisplay& display, const std::vector<std::string>& options,
                const std::vector<std::string>& extra_environment = {});
    pid_t screen_pid() const { return screen_; }
    // A program's connection; its first byte is left unread.
    int connect();
    screen::Shared& memory() { return screen::shared(); }
    const std::filesystem::path& dir() const { return dir_; }
    // A change to what is on view, told to the screen over fd.
    void drawn(int fd);
    void end_watched(); // the session's first process ends
    std::string log() const;

  private:
    std::filesystem::path dir_;
    int listen_fd_ = -1;
    pid_t watched_ = -1;
    pid_t screen_ = -1;
    std::vector<int> connections_;
};

// The next byte from fd within limit; 0 when none came, -1 at its end.
int next_message(int fd, std::chrono::milliseconds limit);
void send_message(int fd, char message);

} // namespace screen_test

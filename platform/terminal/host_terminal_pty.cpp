// The pseudo-terminal a host program runs on, and the child started on it
// in a session of its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

#include "platform/display/screen_shared.h"
#include "platform/terminal/host_terminal_internal.h"

extern char** environ;

namespace host_terminal {
namespace {

// A terminal's usual line with Ctrl+C as the interrupt, and no character
// that stops the child: nothing could continue it while its parent waits.
bool set_line(int slave) {
    termios line{};
    if (::tcgetattr(slave, &line) != 0) return false;
    line.c_lflag |= ISIG;
    line.c_oflag |= OPOST | ONLCR;
    line.c_iflag |= IUTF8;
    line.c_cc[VINTR] = 3;
    line.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    line.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    return ::tcsetattr(slave, TCSANOW, &line) == 0;
}

bool open_pair(Pty& pty) {
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128];
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0 ||
        ::ptsname_r(pty.master, name, sizeof name) != 0)
        return false;
    pty.slave_path = name;
    pty.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{screen::rows, screen::columns, screen::width, screen::height};
    return pty.slave >= 0 && ::ioctl(pty.master, TIOCSWINSZ, &size) == 0 && set_line(pty.slave);
}

// Ours, but the terminal's type, and no size that would override the
// terminal's own 80x25.
std::vector<std::string> child_environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text = *entry;
        if (!text.starts_with("TERM=") && !text.starts_with("COLUMNS=") &&
            !text.starts_with("LINES="))
            entries.emplace_back(text);
    }
    entries.emplace_back("TERM=xterm");
    return entries;
}

std::vector<char*> pointers(const std::vector<std::string>& words) {
    std::vector<char*> list;
    for (const std::string& word : words) list.push_back(const_cast<char*>(word.c_str()));
    list.push_back(nullptr);
    return list;
}

// A descriptor above the standard three, so that setting those up cannot
// overwrite it first; closed after the start when it is a copy.
class Above {
  public:
    explicit Above(int given)
        : fd(given >= 0 && given < 3 ? ::fcntl(given, F_DUPFD_CLOEXEC, 3) : given),
          copied(given >= 0 && given < 3) {}
    ~Above() {
        if (copied && fd >= 0) ::close(fd);
    }
    Above(const Above&) = delete;
    Above& operator=(const Above&) = delete;
    int fd;

  private:
    bool copied;
};

struct ChildSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ChildSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~ChildSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    ChildSetup(const ChildSetup&) = delete;
    ChildSetup& operator=(const ChildSetup&) = delete;
};

// Opened first, in the new session, the slave becomes the controlling
// terminal; standard input and output follow it unless redirected.
void set_descriptors(posix_spawn_file_actions_t& actions, const Pty& pty, int input, int output,
                     bool keys) {
    posix_spawn_file_actions_addopen(&actions, 2, pty.slave_path.c_str(), O_RDWR, 0);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else if (!keys)
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, 2, 0);
    posix_spawn_file_actions_adddup2(&actions, output >= 0 ? output : 2, 1);
    // Nothing of ours beyond the three: no lock or pipe outlives us in a
    // program the child leaves running.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}

// The parent ignores Ctrl+C and Ctrl+\ while it waits, and may ignore
// more; the child starts with the defaults and nothing blocked.
void set_signals(posix_spawnattr_t& attributes) {
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

} // namespace

Pty::Pty() {
    if (!open_pair(*this) && slave >= 0) {
        ::close(slave);
        slave = -1;
    }
}

Pty::~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
}

bool Pty::adds_returns() const {
    termios line{};
    return ::tcgetattr(slave, &line) == 0 && (line.c_oflag & OPOST) && (line.c_oflag & ONLCR);
}

pid_t start_child(const std::vector<std::string>& argv, const std::string& cwd, int input_fd,
                  int output_fd, bool keys, const Pty& pty) {
    if (argv.empty()) return -1;
    Above input(input_fd), output(output_fd);
    if ((input_fd >= 0 && input.fd < 0) || (output_fd >= 0 && output.fd < 0)) return -1;
    ChildSetup setup;
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, cwd.c_str());
    set_descriptors(setup.actions, pty, input.fd, output.fd, keys);
    set_signals(setup.attributes);
    std::vector<std::string> environment = child_environment();
    pid_t child = -1;
    if (::posix_spawn(&child, argv[0].c_str(), &setup.actions, &setup.attributes,
                      pointers(argv).data(), pointers(environment).data()) != 0)
        return -1;
    return child;
}

} // namespace host_terminal

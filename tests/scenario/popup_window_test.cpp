// The drive strip and the disk-error box in a real window under a virtual X
// server: the same pixels as the headless snaps of the same keys.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "tests/scenario/popup_scenario.h"

extern char** environ;

namespace {

using namespace popup_scenario;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output_of(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

// Xvfb on a display number it picks itself; stopped with this object.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            int null_fd = ::open("/dev/null", O_RDWR);
            ::dup2(null_fd, 0), ::dup2(null_fd, 1), ::dup2(null_fd, 2);
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        char number[16] = {};
        ssize_t got = ::read(fds[0], number, sizeof number - 1);
        ::close(fds[0]);
        std::string text(number, got > 0 ? std::size_t(got) : 0);
        text = text.substr(0, text.find('\n'));
        if (!text.empty()) name = ":" + text;
    }
    ~VirtualDisplay() {
        if (pid > 0) ::kill(pid, SIGTERM), ::waitpid(pid, nullptr, 0);
    }
};

// ROAMERC.EXE in a window, on the drives of the headless run: C: and an
// A: whose folder is absent.
pid_t start_in_window(scenario::Machine& m, const std::string& display) {
    std::string ini = "[drives]\nA = removable " + m.drive('a').string() +
                      "\nC = " + m.drive('c').string() +
                      "\n[video]\nbackend = window\nscale = 1\naspect = square\n";
    fs::path file = m.write(m.root() / "window.ini", ini);
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry, name = text.substr(0, text.find('='));
        if (name != "ROAMER_SESSION" && name != "ROAMER_MACHINE" && name != "DISPLAY" &&
            name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER")
            env.push_back(text);
    }
    env.push_back("ROAMER_MACHINE=" + file.string());
    env.push_back("DISPLAY=" + display);
    std::string program = (fs::path(ROAMER_DIR) / "ROAMERC.EXE").string();
    std::vector<char*> argv{program.data(), const_cast<char*>("-NOBATCH"),
                            const_cast<char*>("-NOBRIXOLAN"), nullptr};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0), ::dup2(null_fd, 1);
        if (::chdir(m.drive('c').c_str()) != 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Window pixels whose colour is not the snap's; -1 when the grab failed.
long mismatches(const std::string& display, unsigned long window, const scenario::Snap& snap) {
    std::string rgb = output_of("DISPLAY=" + display + " import -window " + std::to_string(window) +
                                " -depth 8 rgb:- 2>/dev/null");
    if (rgb.size() != std::size_t(snap.width) * snap.height * 3) return -1;
    long wrong = 0;
    for (int y = 0; y < snap.height; ++y)
        for (int x = 0; x < snap.width; ++x) {
            std::size_t at = (std::size_t(y) * snap.width + x) * 3;
            std::uint32_t shown = std::uint32_t(std::uint8_t(rgb[at])) << 16 |
                                  std::uint32_t(std::uint8_t(rgb[at + 1])) << 8 |
                                  std::uint8_t(rgb[at + 2]);
            if (shown != snap.palette.at(snap.at(x, y))) ++wrong;
        }
    return wrong;
}

long shown_within(const std::string& display, unsigned long window, const scenario::Snap& snap) {
    long wrong = -1;
    for (int tries = 0; tries < 100 && wrong != 0; ++tries) {
        wrong = mismatches(display, window, snap);
        if (wrong != 0) std::this_thread::sleep_for(100ms);
    }
    return wrong;
}

unsigned long find_window(const std::string& display, pid_t pid) {
    for (int tries = 0; tries < 200; ++tries) {
        std::string found = output_of("DISPLAY=" + display + " xdotool search --pid " +
                                      std::to_string(pid) + " 2>/dev/null");
        if (!found.empty()) return std::stoul(found);
        if (std::optional<int> code = wait_exit(pid, 0ms)) {
            ADD_FAILURE() << "ROAMERC.EXE ended with " << *code << " before its window showed";
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

bool ask_window_to_close(const std::string& display, unsigned long window);

TEST(PopupWindow, TheDriveStripAndTheBoxOverTheBrowser) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    scenario::Machine m;
    ready_machine(m, text, bar);
    m.map_drive('A', true, false);
    m.keys("snap first.png d snap strip.png Left Left Enter snap box.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);

    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    pid_t pid = start_in_window(m, display.name);
    unsigned long window = find_window(display.name, pid);
    ASSERT_NE(window, 0u) << "ROAMERC.EXE showed no window";
    // Type only once the first screen is up: keys of the start-up are flushed.
    ASSERT_EQ(shown_within(display.name, window, m.snap("first.png")), 0);
    std::this_thread::sleep_for(300ms);
    std::string typing = "DISPLAY=" + display.name + " xdotool windowfocus --sync " +
                         std::to_string(window) + " key --delay 50 ";
    output_of(typing + "d");
    EXPECT_EQ(shown_within(display.name, window, m.snap("strip.png")), 0) << "the drive strip";
    output_of(typing + "Left Left Return");
    EXPECT_EQ(shown_within(display.name, window, m.snap("box.png")), 0) << "the box";

    ASSERT_TRUE(ask_window_to_close(display.name, window));
    std::optional<int> code = wait_exit(pid, 20s);
    if (!code) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(code, std::optional<int>(0));
}

} // namespace

// Xlib's macros (None, True, Status) break GoogleTest: it comes last.
#include <X11/Xlib.h>

namespace {

bool ask_window_to_close(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return true;
}

} // namespace

// The real window under a virtual X server: GFXCHECK.EXE shows the same
// pixels in it as the headless snap of its screen, costs no CPU while it
// waits, ends on Esc, and quits cleanly when the window is closed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool on_path(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

// What a shell command prints; the command's words are ours, never a user's.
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

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env,
            const fs::path& cwd) {
    std::vector<char*> argv, envp;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        if (::chdir(cwd.c_str()) != 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The exit code, or nothing when it has not ended in time.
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

// User plus system time in ms, fields 14 and 15 after the parenthesised name.
long cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return (utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK);
}

// A virtual X server on a free display, gone with this object.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            int null_fd = ::open("/dev/null", O_RDWR);
            ::dup2(null_fd, 0), ::dup2(null_fd, 1), ::dup2(null_fd, 2);
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes the display number once it accepts clients.
        char number[16] = {};
        ssize_t got = ::read(fds[0], number, sizeof number - 1);
        ::close(fds[0]);
        std::string text(number, got > 0 ? static_cast<std::size_t>(got) : 0);
        text = text.substr(0, text.find('\n'));
        if (!text.empty()) name_ = ":" + text;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// What a window manager sends when the user clicks the close button; at the
// end of the file, as Xlib's macros (None, True, Status) break GoogleTest.
bool ask_window_to_close(const std::string& display, unsigned long window);

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
        display = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        fs::copy_file(fs::path(ROAMER_DIR) / "EGAVGA.BGI", machine.drive('C') / "EGAVGA.BGI");
    }

    void TearDown() override {
        if (pid > 0 && !wait_exit(pid, 0ms)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // GFXCHECK.EXE in a window of the virtual display, its machine file saying how.
    void start_in_window(const std::string& aspect) {
        std::string ini = "[drives]\nC = " + machine.drive('C').string() +
                          "\n[video]\nbackend = window\nscale = 1\naspect = " + aspect + "\n";
        fs::path file = machine.write("window.ini", ini);
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            std::string name = text.substr(0, text.find('='));
            if (name != "ROAMER_SESSION" && name != "ROAMER_MACHINE" && name != "DISPLAY" &&
                name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER")
                env.push_back(text);
        }
        env.push_back("ROAMER_MACHINE=" + file.string());
        env.push_back("DISPLAY=" + display->name());
        pid = spawn({(fs::path(ROAMER_DIR) / "GFXCHECK.EXE").string()}, env, machine.drive('C'));
        window = find_window();
    }

    std::string x_tool(const std::string& arguments) {
        return output_of("DISPLAY=" + display->name() + " " + arguments + " 2>/dev/null");
    }

    unsigned long find_window() {
        for (int tries = 0; tries < 200; ++tries) {
            std::string found = x_tool("xdotool search --pid " + std::to_string(pid));
            if (!found.empty()) return std::stoul(found);
            if (wait_exit(pid, 0ms)) break;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "GFXCHECK.EXE showed no window";
        return 0;
    }

    // Window pixels that differ from the snap's colours.
    long mismatches(const scenario::Snap& snap) {
        std::string rgb = x_tool("import -window " + std::to_string(window) + " -depth 8 rgb:-");
        if (rgb.size() != static_cast<std::size_t>(snap.width) * snap.height * 3) return -1;
        long wrong = 0;
        for (int y = 0; y < snap.height; ++y)
            for (int x = 0; x < snap.width; ++x) {
                std::size_t at = (static_cast<std::size_t>(y) * snap.width + x) * 3;
                std::uint32_t shown = static_cast<std::uint8_t>(rgb[at]) << 16 |
                                      static_cast<std::uint8_t>(rgb[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(rgb[at + 2]);
                if (shown != snap.palette.at(snap.at(x, y))) ++wrong;
            }
        return wrong;
    }

    scenario::Machine machine;
    std::unique_ptr<VirtualDisplay> display;
    pid_t pid = -1;
    unsigned long window = 0;
};

TEST_F(WindowTest, ShowsWhatTheHeadlessSnapShowsAndEndsOnEsc) {
    machine.keys("snap check.png Esc");
    auto headless = machine.run("GFXCHECK.EXE");
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    scenario::Snap snap = machine.snap("check.png");

    start_in_window("square");
    ASSERT_NE(window, 0u);
    // The picture reaches the window at its first wait for a key.
    long wrong = -1;
    for (int tries = 0; tries < 100 && wrong != 0; ++tries) {
        wrong = mismatches(snap);
        if (wrong != 0) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(wrong, 0) << "pixels of the window that differ from the snap (-1: wrong size)";

    long before = cpu_ms(pid);
    std::this_thread::sleep_for(5s);
    long idle = cpu_ms(pid) - before;
    RecordProperty("idle_cpu_ms_in_5s", static_cast<int>(idle));
    std::printf("GFXCHECK.EXE waiting in the window: %ld ms of CPU in 5 s\n", idle);
    // A busy polling loop would take most of the 5000 ms.
    EXPECT_LT(idle, 500);

    x_tool("xdotool windowfocus --sync " + std::to_string(window) + " key Escape");
    EXPECT_EQ(wait_exit(pid, 20s), std::optional<int>(0));
}

TEST_F(WindowTest, ClosingTheWindowQuitsWithExitCodeZero) {
    start_in_window("4:3");
    ASSERT_NE(window, 0u);
    // 640x350 at 4:3 shows as 640x480 at scale 1.
    EXPECT_NE(
        x_tool("xdotool getwindowgeometry " + std::to_string(window)).find("Geometry: 640x480"),
        std::string::npos);
    ASSERT_TRUE(ask_window_to_close(display->name(), window));
    EXPECT_EQ(wait_exit(pid, 20s), std::optional<int>(0));
}

} // namespace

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
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return true;
}

} // namespace

/*
 * Runs weston as a child process in a temporary folder and drives it through files there: a
 * config, a log, a socket and a FIFO that takes one command a line. The constructor returns once
 * the socket exists and, with a seat, the FIFO has a reader; otherwise socket_ stays empty, which
 * running() reports. Keys and snaps go out as FIFO lines, and a snap comes back as a PPM file that
 * is read and then deleted. The free functions at the end work on such snaps, undoing the
 * letterbox or waiting until it matches.
 */
#include "tests/support/scenario_wayland.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/scenario_desktop.h"

namespace wayland {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as an empty string, so a snap that never came reaches the PPM
// parser as empty text.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr const char* headless_backend =
    "/usr/lib/x86_64-linux-gnu/libweston-10/headless-backend.so";

} // namespace

std::string missing() {
    // The shell prints a path or name only for a command it finds, so empty output means weston is
    // not installed.
    if (desktop::output_of("command -v weston").empty()) return "weston";
    if (!fs::exists(headless_backend)) return "weston's headless backend";
#ifndef ROAMER_WESTON_SEAT
    return "libweston-10-dev (for the test's seat module)";
#else
    return "";
#endif
}

Compositor::Compositor(const Options& options) {
    char pattern[] = "/tmp/roamer-wayland-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array. On failure dir_ stays empty and
    // the destructor has nothing to remove.
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    fs::path ini = dir_ / "weston.ini", fifo = dir_ / "commands";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // weston starts. An idle-time of 0 turns the idle timeout off.
    std::ofstream(ini) << "[core]\nidle-time=0\n[keyboard]\nkeymap_layout=" << options.keymap_layout
                       << "\n";
    // Made before the fork, so the module finds the FIFO when it opens it at load.
    if (::mkfifo(fifo.c_str(), 0600) != 0) return;
    std::string config = "--config=" + ini.string();
    std::string modules;
#ifdef ROAMER_WESTON_SEAT
    if (options.seat) modules = std::string("--modules=") + ROAMER_WESTON_SEAT;
#endif
    fs::path log_path = dir_ / "weston.log";
    pid_ = ::fork();
    if (pid_ == 0) {
        int null_fd = ::open("/dev/null", O_RDWR);
        int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null_fd, 0), ::dup2(log_fd, 1), ::dup2(log_fd, 2);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("ROAMER_WESTON_COMMANDS", fifo.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // libwayland writes this trace to stderr, which by now is weston.log.
        if (options.log_protocol) ::setenv("WAYLAND_DEBUG", "server", 1);
        std::vector<std::string> words{"weston",
                                       config,
                                       "--backend=headless-backend.so",
                                       "--use-pixman", // its default renderer draws nothing
                                       "--shell=kiosk-shell.so",
                                       "--socket=roamer-test",
                                       "--width=1024",
                                       "--height=768"};
        if (!modules.empty()) words.push_back(modules);
        // The pointers lead into the strings of words, so nothing may be added to words from here
        // on.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp("weston", argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // Up once the socket answers and, with the module, once it reads its FIFO
    // (opening it for writing succeeds only when a reader has it open).
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        // With no wait this is a poll: weston ended early, and pid_ is cleared so the destructor
        // signals nothing.
        if (desktop::wait_exit(pid_, 0ms)) {
            pid_ = -1;
            return;
        }
        bool socket_up = fs::exists(dir_ / "roamer-test");
        if (socket_up && !options.seat) {
            socket_ = "roamer-test";
            return;
        }
        if (socket_up &&
            (commands_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0) {
            socket_ = "roamer-test";
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// weston gets 5 seconds to end after SIGTERM before it is killed; the folder goes last, when its
// user is gone.
Compositor::~Compositor() {
    if (commands_ >= 0) ::close(commands_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        if (!desktop::wait_exit(pid_, 5s)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::vector<std::string> Compositor::variables() const {
    return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + dir_.string()};
}

void Compositor::command(const std::string& line) const {
    // Without a seat there is no FIFO writer, so commands are dropped.
    if (commands_ < 0) return;
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t written = ::write(commands_, text.data(), text.size());
}

void Compositor::key_down(int code, bool down) const {
    command("key " + std::to_string(code) + (down ? " 1" : " 0"));
}

void Compositor::key(int code) const {
    key_down(code, true);
    // A release in the same moment may reach the client in one batch; SDL
    // still sees both, in order.
    std::this_thread::sleep_for(30ms);
    key_down(code, false);
    std::this_thread::sleep_for(30ms);
}

scenario::Snap Compositor::snap() const {
    // Shared by all compositors of the process, so a snap's name is new each time and the wait
    // below cannot be met by an older picture.
    static int count = 0;
    fs::path path = dir_ / ("snap" + std::to_string(++count) + ".ppm");
    command("snap " + path.string());
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // The name appearing means the picture is complete, because the module writes PATH.part and
    // renames it.
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    scenario::Snap snap = desktop::snap_of_ppm(file_text(path));
    std::error_code ignored;
    fs::remove(path, ignored);
    return snap;
}

std::string Compositor::log() const {
    return file_text(dir_ / "weston.log");
}

scenario::Snap picture_of(const scenario::Snap& screen, int width, int height) {
    scenario::Snap picture;
    if (screen.width == 0) return picture;
    // The box as letterbox_mismatches works it out.
    bool wide = screen.width * height <= screen.height * width;
    // A 320x200 picture on 1024x768 is wide (204800 <= 245760): the box is 1024 by 1024 * 200 /
    // 320 = 640, with left 0 and top 64.
    int box_width = wide ? screen.width : screen.height * width / height;
    int box_height = wide ? screen.width * height / width : screen.height;
    int left = (screen.width - box_width) / 2, top = (screen.height - box_height) / 2;
    picture.width = width, picture.height = height, picture.palette = screen.palette;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The first d with d * width / box_width == x.
            int dx = (x * box_width + width - 1) / width;
            // Rounded up like dx: with 200 rows in a box of 640, y = 1 gives (640 + 199) / 200 =
            // 4, as row 3 still scales to 0.
            int dy = (y * box_height + height - 1) / height;
            picture.pixels.push_back(screen.at(left + dx, top + dy));
        }
    return picture;
}

long letterboxed_within(const Compositor& compositor, const scenario::Snap& picture,
                        std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    long wrong = desktop::letterbox_mismatches(compositor.snap(), picture);
    // A missing snap (-1) is retried like a wrong one. The limit is checked between snaps, so the
    // last one may end after it.
    while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        wrong = desktop::letterbox_mismatches(compositor.snap(), picture);
    }
    return wrong;
}

} // namespace wayland

/*
 * Drives real programs on a private X server and reads back what they show. A VirtualDisplay comes
 * first: its name reaches the started program and openbox as DISPLAY, xdotool and import through
 * x_tool, and the Xlib calls through XOpenDisplay. A started program is a plain child pid, which
 * wait_exit polls and reaps, find_window watches and stop kills. Pixel checks turn the output of
 * import into counts of wrong pixels, where 0 is a match and -1 no usable grab, and repeat until a
 * deadline. Each start replaces the path in window_log.
 */
#include "tests/support/scenario_desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace desktop {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Splits PATH at the colons and asks for execute permission in each folder. Empty entries are
// skipped, and an unset PATH finds nothing.
bool on_path(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

// An X tool that hangs (a grab of a window going away, say) is ended after
// a minute and gives nothing: the caller's own deadline then decides.
std::string x_tool(const VirtualDisplay& display, const std::string& arguments) {
    // A shell runs this line, so the words in arguments are split and expanded: a caller quotes
    // its own patterns. Errors are dropped, which leaves empty output as the only sign of failure.
    return output_of("DISPLAY=" + display.name() + " timeout 60 " + arguments + " 2>/dev/null");
}

std::string name_of(const std::string& variable) {
    return variable.substr(0, variable.find('='));
}

// The test's own environment less what would point the child elsewhere.
std::vector<std::string> window_environment(const std::vector<std::string>& display_variables,
                                            const fs::path& machine_file) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        std::string name = name_of(text);
        // A variable the caller gives is taken out of the inherited ones first, so that no name
        // stands twice in the child's environment.
        bool displayed =
            std::any_of(display_variables.begin(), display_variables.end(),
                        [&](const std::string& given) { return name_of(given) == name; });
        if (name != "ROAMER_SESSION" && name != "ROAMER_MACHINE" && name != "DISPLAY" &&
            name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER" && !displayed)
            env.push_back(text);
    }
    env.push_back("ROAMER_MACHINE=" + machine_file.string());
    env.insert(env.end(), display_variables.begin(), display_variables.end());
    return env;
}

// Where the last program started in a window writes its output.
std::string window_log;

// Reads the file afresh at each call, so a program still running gives what it has written so far;
// a log that cannot be opened gives "".
std::string log_text() {
    std::ifstream in(window_log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::string missing_tool(const std::vector<std::string>& also) {
    std::vector<std::string> tools{"Xvfb", "xdotool", "import"};
    tools.insert(tools.end(), also.begin(), also.end());
    for (const std::string& tool : tools)
        if (!on_path(tool)) return tool;
    return "";
}

std::string output_of(const std::string& command) {
    std::string text;
    // The bytes are appended by count, not as a C string, because grabs come through here and hold
    // zero bytes. The command's exit status is not passed on, and a failed popen looks like a
    // command that printed nothing.
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

// Polls every 20 ms and looks before it checks the time, so a limit of 0ms still makes one check.
// A result also means the process is reaped: its pid must not be signalled or waited for
// afterwards. A waitpid that fails counts as not ended.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // An end by signal is told as a shell tells it: SIGKILL, number 9, gives 137.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

// Blocks until Xvfb reports its display number through the pipe. The parent closes its own write
// end before reading: if Xvfb cannot be run, the child's exit then closes the last one, the read
// ends with nothing and name_ stays empty.
VirtualDisplay::VirtualDisplay(const std::string& screen) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0), ::dup2(null_fd, 1), ::dup2(null_fd, 2);
        std::string fd = std::to_string(fds[1]);
        // -noreset: the server would otherwise reset when its last client
        // leaves, and forget a keyboard layout set by a tool before the
        // program connects.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // _exit, not exit: the child is a copy of the test process and must not run its exit
        // handlers or flush its buffered output a second time.
        _exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number once it accepts clients.
    char number[16] = {};
    ssize_t got = ::read(fds[0], number, sizeof number - 1);
    ::close(fds[0]);
    std::string text(number, got > 0 ? static_cast<std::size_t>(got) : 0);
    // The number comes with a newline: "99\n" is cut to "99" and the name becomes ":99".
    text = text.substr(0, text.find('\n'));
    if (!text.empty()) name_ = ":" + text;
}

VirtualDisplay::~VirtualDisplay() {
    // The guard matters after a failed fork, which leaves -1: kill(-1) would signal every process
    // the user may reach. The wait afterwards leaves no zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

namespace {

// Returns at once, without knowing whether openbox runs; a failed exec shows later as exit code
// 127. DISPLAY is set in the child only, so the test's own environment stays as it was.
pid_t start_openbox(const VirtualDisplay& display) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0), ::dup2(null_fd, 1), ::dup2(null_fd, 2);
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

} // namespace

// openbox now and then ends as it starts (seen once in a run of the whole
// test command): it is started again, three times at most.
WindowManager::WindowManager(const VirtualDisplay& display) {
    // One limit of 20 seconds is shared by all the starts.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int starts = 0; starts < 3 && !managing_; ++starts) {
        pid_ = start_openbox(display);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            // Being started is not enough: the constructor returns only when a window manager has
            // announced itself on the root window, so that windows opened afterwards are managed.
            if ((managing_ = window_manager_running(display))) return;
            if (wait_exit(pid_, 0ms)) {
                pid_ = -1; // reaped: nothing left to stop
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
}

WindowManager::~WindowManager() {
    // wait_exit goes first to reap an openbox that has already ended; only one still running is
    // signalled and waited for.
    if (pid_ > 0 && !wait_exit(pid_, 0ms)) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

pid_t start_in_window(const VirtualDisplay& display, const fs::path& machine_file,
                      const std::string& program, const std::vector<std::string>& args,
                      const fs::path& host_cwd) {
    return start_on_display({"DISPLAY=" + display.name()}, machine_file, program, args, host_cwd);
}

std::string started_output() {
    return log_text();
}

pid_t start_on_display(const std::vector<std::string>& display_variables,
                       const fs::path& machine_file, const std::string& program,
                       const std::vector<std::string>& args, const fs::path& host_cwd) {
    // An absolute program path would replace ROAMER_DIR here, as the / of fs::path does.
    std::vector<std::string> words{(fs::path(ROAMER_DIR) / program).string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> env = window_environment(display_variables, machine_file);
    // These arrays point into the strings of words and env, which must not change or go away
    // before execve. They are built ahead of the fork to leave the child little to do, and each
    // ends in the null pointer execve requires.
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    for (auto& entry : env) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    // The log lies beside the machine file, so two programs started on files of one folder share
    // it, and the later start empties it.
    window_log = machine_file.parent_path() / "window.log";
    const std::string log = window_log;
    pid_t pid = ::fork();
    if (pid == 0) {
        int null_fd = ::open("/dev/null", O_RDWR);
        // Opened before the chdir, so a relative log path is still taken from the test's
        // directory.
        int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null_fd, 0), ::dup2(log_fd, 1), ::dup2(log_fd, 2);
        // 126 tells a host_cwd that cannot be entered from 127, a program that cannot be run.
        if (::chdir(host_cwd.c_str()) != 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    // A program that has already ended is only reaped. SIGKILL cannot be caught or ignored, so the
    // wait that follows does not depend on the program's cooperation.
    if (pid > 0 && !wait_exit(pid, 0ms)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

unsigned long find_window(const VirtualDisplay& display, pid_t pid) {
    // The time is checked only between rounds, so a slow xdotool call can run past the 30 seconds.
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The window belongs to the session's screen process, titled ROAMER.
        std::string found = x_tool(display, "xdotool search --name '^ROAMER$'");
        // With several windows found, one id a line, stoul stops at the first newline and so takes
        // the first.
        if (!found.empty()) return std::stoul(found);
        // Checked after the search, to fail at once with the exit code and the log rather than
        // wait out the deadline. The pid is reaped from here on.
        if (std::optional<int> code = wait_exit(pid, 0ms)) {
            ADD_FAILURE() << "the program ended with " << *code
                          << " before its window showed: " << log_text();
            return 0;
        }
        std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "the program showed no window: " << log_text();
    return 0;
}

long mismatches(const VirtualDisplay& display, unsigned long window, const scenario::Snap& snap) {
    std::string rgb =
        x_tool(display, "import -window " + std::to_string(window) + " -depth 8 rgb:-");
    // Raw RGB has no header, so its length is the only check of size: 640x350 must give 672000
    // bytes. An empty grab or a window of another size ends here.
    if (rgb.size() != static_cast<std::size_t>(snap.width) * snap.height * 3) return -1;
    long wrong = 0;
    for (int y = 0; y < snap.height; ++y)
        for (int x = 0; x < snap.width; ++x) {
            // Rows follow each other without padding: in a 640 wide snap, pixel x=2, y=1 starts at
            // byte (640 + 2) * 3 = 1926. The casts to uint8_t below keep a byte over 127 from
            // being sign-extended into the other colours.
            std::size_t at = (static_cast<std::size_t>(y) * snap.width + x) * 3;
            std::uint32_t shown =
                static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[at])) << 16 |
                static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[at + 1])) << 8 |
                static_cast<std::uint8_t>(rgb[at + 2]);
            if (shown != snap.palette.at(snap.at(x, y))) ++wrong;
        }
    return wrong;
}

// Compares at least once, whatever the limit. A -1 is retried like a wrong picture, since the
// window may not have its size yet, and can be the value returned.
long shown_within(const VirtualDisplay& display, unsigned long window, const scenario::Snap& snap,
                  std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    long wrong = mismatches(display, window, snap);
    while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        wrong = mismatches(display, window, snap);
    }
    return wrong;
}

// Pixels of a grab that differ from the picture shown letterboxed in it:
// scaled alike in both directions to fit (640x350 on 1024x768 is
// 1024x560 from row 104), black elsewhere. Nearest-pixel
// scaling may round either way at a colour's edge, so inside the picture
// only pixels whose source neighbourhood is one colour are compared.
long letterbox_mismatches(const scenario::Snap& screen, const scenario::Snap& picture) {
    if (screen.width == 0) return -1;
    // Compares the two shapes by cross-multiplying, which avoids fractions. For 640x480 on
    // 1920x1080, 921600 <= 691200 is false, so the height fills the screen: width is 1080 * 640 /
    // 480 = 1440 and left is 240.
    bool wide = screen.width * picture.height <= screen.height * picture.width;
    int width = wide ? screen.width : screen.height * picture.width / picture.height;
    int height = wide ? screen.width * picture.height / picture.width : screen.height;
    int left = (screen.width - width) / 2, top = (screen.height - height) / 2;
    // True when the source pixel and its neighbours, up to eight, have one palette number. At the
    // border the block is clamped: from (0, 0) only four pixels are looked at.
    auto uniform = [&](int sx, int sy) {
        for (int y = std::max(sy - 1, 0); y <= std::min(sy + 1, picture.height - 1); ++y)
            for (int x = std::max(sx - 1, 0); x <= std::min(sx + 1, picture.width - 1); ++x)
                if (picture.at(x, y) != picture.at(sx, sy)) return false;
        return true;
    };
    long wrong = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            std::uint32_t shown = screen.palette[screen.at(x, y)];
            bool inside = x >= left && x < left + width && y >= top && y < top + height;
            if (!inside) {
                wrong += shown != 0;
                continue;
            }
            // Maps back to the source, rounding down: with 640 shown 1440 wide from column 240,
            // screen column 243 gives 3 * 640 / 1440 = 1.
            int sx = (x - left) * picture.width / width, sy = (y - top) * picture.height / height;
            if (uniform(sx, sy)) wrong += shown != picture.palette.at(picture.at(sx, sy));
        }
    return wrong;
}

long letterboxed_within(const VirtualDisplay& display, const std::string& window,
                        const scenario::Snap& picture, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Every round needs a new grab; a failed one counts as -1 and is tried again.
    long wrong = letterbox_mismatches(grab(display, window), picture);
    while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        wrong = letterbox_mismatches(grab(display, window), picture);
    }
    return wrong;
}

// --sync waits until the window has the focus, without which the first keys could go elsewhere.
// The keys are left unquoted so that the shell splits them into separate names. A failure is not
// reported.
void type_keys(const VirtualDisplay& display, unsigned long window, const std::string& keys) {
    x_tool(display,
           "xdotool windowfocus --sync " + std::to_string(window) + " key --delay 50 " + keys);
}

std::string geometry(const VirtualDisplay& display, unsigned long window) {
    return x_tool(display, "xdotool getwindowgeometry " + std::to_string(window));
}

std::string xdotool(const VirtualDisplay& display, const std::string& arguments) {
    return x_tool(display, "xdotool " + arguments);
}

std::string roamer_windows(const VirtualDisplay& display) {
    return x_tool(display, "xdotool search --name '^ROAMER$'");
}

// Searches at least once, even with a limit of zero. The pattern is put between single quotes for
// the shell, so it cannot hold one itself.
std::string wait_window_named(const VirtualDisplay& display, const std::string& pattern,
                              std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        std::string found =
            x_tool(display, "xdotool search --onlyvisible --name '" + pattern + "'");
        if (!found.empty()) return found.substr(0, found.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
}

pid_t window_pid(const VirtualDisplay& display, unsigned long window) {
    std::string pid = x_tool(display, "xdotool getwindowpid " + std::to_string(window));
    return pid.empty() ? -1 : std::stoi(pid);
}

scenario::Snap grab(const VirtualDisplay& display, const std::string& window) {
    return snap_of_ppm(x_tool(display, "import -window " + window + " -depth 8 ppm:-"));
}

scenario::Snap snap_of_ppm(const std::string& ppm) {
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    header.get(); // the one blank before the pixels
    // For "P6\n640 350\n255\n" the pixels start at byte 15. If the header could not be read, tellg
    // gives -1 and start means nothing; the test of header below comes before start is used.
    auto start = static_cast<std::size_t>(header.tellg());
    scenario::Snap snap;
    if (magic != "P6" || maximum != 255 || !header ||
        ppm.size() - start != static_cast<std::size_t>(width) * height * 3)
        return snap;
    snap.width = width, snap.height = height;
    std::map<std::uint32_t, std::uint8_t> numbers;
    for (std::size_t at = start; at < ppm.size(); at += 3) {
        std::uint32_t rgb = static_cast<std::uint32_t>(static_cast<std::uint8_t>(ppm[at])) << 16 |
                            static_cast<std::uint32_t>(static_cast<std::uint8_t>(ppm[at + 1]))
                                << 8 |
                            static_cast<std::uint8_t>(ppm[at + 2]);
        // Colours are numbered in the order they are first seen, so the number is also the index
        // in the palette. The 257th would wrap round to 0, but such a snap is thrown away below.
        auto [entry, added] = numbers.try_emplace(rgb, static_cast<std::uint8_t>(numbers.size()));
        if (added) snap.palette.push_back(rgb);
        snap.pixels.push_back(entry->second);
    }
    // A screen of more than 256 colours is no picture of the machine's.
    if (snap.palette.size() > 256) snap = {};
    return snap;
}

} // namespace desktop

// Xlib's macros (None, True, Status) break GoogleTest: it comes last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool desktop::window_manager_running(const VirtualDisplay& display) {
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) return false;
    Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, with a count of 0, so the count must be tested as
    // well.
    bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 count == 1;
    if (data) XFree(data);
    XCloseDisplay(x);
    return found;
}

// Sends the WM_DELETE_WINDOW message of the ICCCM. True means only that it was sent: whether the
// window closes is up to its program.
bool desktop::ask_window_to_close(const VirtualDisplay& display, unsigned long window) {
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. Closing the display flushes it.
    XSendEvent(x, window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return true;
}

// The connection stays open as long as the object, because the server destroys a client's windows
// when it disconnects. XSync makes sure the server has handled the map request before id_ is set.
desktop::PlainWindow::PlainWindow(const VirtualDisplay& display) {
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) return;
    connection_ = x;
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(x, window, "plain");
    XMapWindow(x, window);
    XSync(x, False);
    id_ = window;
}

desktop::PlainWindow::~PlainWindow() {
    if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
}

unsigned long desktop::active_window(const VirtualDisplay& display) {
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) return 0;
    Atom active = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long found = 0;
    // Xlib hands out 32-bit properties as an array of longs, which is why the data can be read as
    // a Window even where that has 64 bits.
    if (XGetWindowProperty(x, DefaultRootWindow(x), active, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    XCloseDisplay(x);
    return found;
}

bool desktop::lock_keyboard_group(const VirtualDisplay& display, unsigned group) {
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) return false;
    XkbStateRec state{};
    // XkbLockGroup only queues the request; XkbGetState waits for a reply and so sees its effect.
    // A group the layout lacks is brought into range by the server, and the comparison then gives
    // false.
    bool locked = XkbLockGroup(x, XkbUseCoreKbd, group) &&
                  XkbGetState(x, XkbUseCoreKbd, &state) == Success && state.group == group;
    XCloseDisplay(x);
    return locked;
}

desktop::MappedWidths::MappedWidths(const VirtualDisplay& display) {
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) return;
    connection_ = x;
    // Reports creation, resizing, mapping and removal of the root's direct children. The XSync
    // puts this in force before the constructor returns, so windows made afterwards are not
    // missed.
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);
}

desktop::MappedWidths::~MappedWidths() {
    if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
}

int desktop::MappedWidths::widest() {
    Display* x = static_cast<Display*>(connection_);
    if (!x) return 0;
    // Brings in the events the server has sent up to now; the loop then empties the queue without
    // blocking and replays them in order.
    XSync(x, False);
    while (XPending(x)) {
        XEvent event;
        XNextEvent(x, &event);
        Window window = 0;
        if (event.type == CreateNotify)
            width_[window = event.xcreatewindow.window] = event.xcreatewindow.width;
        else if (event.type == ConfigureNotify)
            width_[window = event.xconfigure.window] = event.xconfigure.width;
        else if (event.type == MapNotify)
            mapped_.insert(window = event.xmap.window);
        else if (event.type == UnmapNotify || event.type == DestroyNotify)
            mapped_.erase(event.type == UnmapNotify ? event.xunmap.window
                                                    : event.xdestroywindow.window);
        // Counts a width only while the window is mapped: created at 640 and mapped gives 640,
        // resized to 1024 gives 1024, but a resize to 1600 after unmapping adds nothing. widest_
        // is kept between calls and never shrinks.
        if (window && mapped_.count(window)) widest_ = std::max(widest_, width_[window]);
    }
    return widest_;
}

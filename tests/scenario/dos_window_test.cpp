// A DOS program in the session's one window under a virtual X server, with
// and without a window manager, on the machine file a user would write (no
// dos_emulator: DOSBox from the PATH): it shows in our window and nowhere
// else, takes the keys typed into it, leaves its lines behind, fills the
// screen letterboxed at Alt+Enter, follows the desktop's layout, and a
// close of the window ends everything.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/scenario.h"
#include "tests/support/scenario_desktop.h"
#include "tests/support/scenario_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Manager { none, openbox };

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool of_machine(const fs::path& process, const fs::path& machine_file) {
    std::string wanted = "ROAMER_MACHINE=" + machine_file.string() + '\0';
    return file_text(process / "environ").find(wanted) != std::string::npos;
}

// Processes whose environment names this machine file: the session's.
int processes_of(const fs::path& machine_file) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc"))
        found += of_machine(entry.path(), machine_file);
    return found;
}

// The state letter /proc gives the session's DOSBox (T while stopped); ""
// when there is none.
std::string dosbox_state(const fs::path& machine_file) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        if (file_text(entry.path() / "comm") != "dosbox\n" ||
            !of_machine(entry.path(), machine_file))
            continue;
        // The state is the field after the command name's closing parenthesis.
        std::string stat = file_text(entry.path() / "stat");
        return stat.substr(stat.rfind(')') + 2, 1);
    }
    return "";
}

// The libSDL-1.2 that the session's DOSBox has mapped, as its real path;
// empty when none has.
std::string sdl_of_dosbox(const fs::path& machine_file) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        if (!of_machine(entry.path(), machine_file)) continue;
        std::ifstream maps(entry.path() / "maps");
        for (std::string line; std::getline(maps, line);)
            if (std::size_t at = line.find('/');
                at != std::string::npos && line.find("/libSDL-1.2.so", at) != std::string::npos)
                return line.substr(at);
    }
    return "";
}

// Every window mapped on the display's root while it records: a window
// manager's frames and any program's own windows alike.
class MapRecorder {
  public:
    explicit MapRecorder(const std::string& display_name) {
        display_ = XOpenDisplay(display_name.c_str());
        if (!display_) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { record(); });
    }
    ~MapRecorder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
    }
    bool recording() const { return display_ != nullptr; }
    // The windows mapped so far.
    int mapped() {
        if (display_) XSync(display_, False);
        std::this_thread::sleep_for(50ms); // the thread reads what the sync brought
        return mapped_;
    }

  private:
    void record() {
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify) ++mapped_;
            }
            ::poll(&connection, 1, 20);
        }
    }
    Display* display_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> mapped_{0};
};

class DosWindow : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        if (std::string tool = desktop::missing_tool({"openbox", "setxkbmap", "dosbox"});
            !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        display = std::make_unique<desktop::VirtualDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        if (GetParam() == Manager::openbox) {
            manager = std::make_unique<desktop::WindowManager>(*display);
            ASSERT_TRUE(manager->managing()) << "openbox did not take over the display";
        }
        for (const char* name : {"TEXTKEYS.COM", "MOUSEAT.COM"})
            fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / name, c / name);
    }
    void TearDown() override { desktop::stop(pid); }

    // The same keys headless, for the pictures to wait for.
    void snap_headless(const std::string& keys) {
        machine.set("programs", "dos_emulator = dosbox");
        machine.keys(keys);
        scenario::Result headless = machine.run("COMMAND.COM", {});
        ASSERT_EQ(headless.exit_code, 0) << headless.err;
    }

    void start(const std::vector<std::string>& args = {}) {
        file = machine.write("window.ini", "[drives]\nC = " + c.string() +
                                               "\n[environment]\nCOMSPEC = C:\\COMMAND.COM\n"
                                               "PATH = C:\\;C:\\ROAMER\nPROMPT = $P$G\n"
                                               "[video]\nbackend = window\nscale = 1\n"
                                               "aspect = square\n[headless]\ntrace = trace.log\n");
        pid = desktop::start_in_window(*display, file, "COMMAND.COM", args, c);
        window = desktop::find_window(*display, pid);
    }

    // The session started with the dosbox script given in bin, in front of
    // the real one on the PATH, and TEXTKEYS typed at its prompt: DOSBox's
    // own window, which names the program once it runs it ("" for none).
    std::string textkeys_in_own_window(const std::string& script, const fs::path& bin) {
        machine.write(bin / "dosbox", script, true);
        const char* saved = std::getenv("PATH");
        std::string old = saved ? saved : "";
        snap_headless("snap prompt.png \"exit\" Enter");
        ::setenv("PATH", (bin.string() + ":" + old).c_str(), 1);
        start();
        ::setenv("PATH", old.c_str(), 1);
        if (window == 0) return "";
        expect_shown("prompt.png");
        type_text("textkeys");
        desktop::type_keys(*display, window, "Return");
        return desktop::wait_window_named(*display, "Program: TEXTKEYS");
    }
    void type_text(const std::string& text) {
        desktop::xdotool(*display, "windowfocus --sync " + std::to_string(window) +
                                       " type --delay 50 '" + text + "'");
    }

    void expect_shown(const std::string& snap) {
        EXPECT_EQ(desktop::shown_within(*display, window, machine.snap(snap)), 0)
            << "pixels of the window that differ from " << snap;
    }

    // The window closed: the session ends with 0 and nothing of it is left
    // running.
    void close_and_expect_nothing_left() {
        ASSERT_TRUE(desktop::ask_window_to_close(*display, window));
        EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (processes_of(file) > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(processes_of(file), 0);
    }

    // TEXTKEYS started at the prompt, its picture waited for.
    void start_textkeys() {
        snap_headless("snap prompt.png \"textkeys\" Enter wait 1000 snap guest.png Esc insert C "
                      "\"exit\" Enter");
        start();
        ASSERT_NE(window, 0u);
        expect_shown("prompt.png"); // typed before the prompt, keys would be lost
        type_text("textkeys");
        desktop::type_keys(*display, window, "Return");
        expect_guest_shown("guest.png");
    }

    // Our window's text once TEXTKEYS has read its Esc.
    std::string text_after_textkeys() {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        std::string text;
        while (text.find("K 1B 01") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            text = text_snap::screen(desktop::grab(*display, std::to_string(window)));
        }
        return text;
    }

    void expect_guest_shown(const std::string& snap) {
        EXPECT_EQ(desktop::letterboxed_within(*display, std::to_string(window), machine.snap(snap)),
                  0)
            << "pixels of the window that differ from " << snap << " letterboxed";
    }

    scenario::Machine machine;
    const fs::path c = machine.drive('C');
    fs::path file;
    std::unique_ptr<desktop::VirtualDisplay> display;
    std::unique_ptr<desktop::WindowManager> manager;
    pid_t pid = -1;
    unsigned long window = 0;
};

// The program's picture in our window while it waits (DOSBox maps no window
// of its own), the window's keys in it, its lines in our cells after it,
// and COMMAND.COM going on below them.
TEST_P(DosWindow, ItShowsInTheOneWindowTakesItsKeysAndLeavesItsLines) {
    snap_headless("snap prompt.png \"textkeys\" Enter wait 1000 snap guest.png a F1 Down Esc "
                  "insert C snap after.png \"exit\" Enter");
    start();
    ASSERT_NE(window, 0u);
    expect_shown("prompt.png");
    type_text("textkeys");
    desktop::type_keys(*display, window, "Return");
    expect_guest_shown("guest.png");
    EXPECT_EQ(desktop::xdotool(*display, "search --onlyvisible --class dosbox"), "");
    EXPECT_EQ(desktop::xdotool(*display, "search --onlyvisible --name DOSBox"), "");
    // On the second run DOSBox has sdl12-compat (tests/support/scenario_sdl12.cpp).
    std::string sdl = sdl_of_dosbox(file);
    EXPECT_FALSE(sdl.empty()) << "DOSBox has no libSDL-1.2 mapped";
    if (const char* compat = std::getenv("ROAMER_TEST_SDL12_COMPAT")) {
        EXPECT_EQ(sdl, fs::canonical(fs::path(compat) / "libSDL-1.2.so.0").string());
    }
    desktop::type_keys(*display, window, "a F1 Down Escape");
    expect_shown("after.png");
    std::string text = text_snap::screen(machine.snap("after.png"));
    EXPECT_NE(text.find("FIRST LINE\nRED ON BLUE\nK 61 1E\nK 00 3B\nK 00 50\nK 1B 01\n"),
              std::string::npos)
        << text;
    type_text("exit");
    desktop::type_keys(*display, window, "Return");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

TEST_P(DosWindow, AltEnterShowsItsPictureLetterboxedOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(start_textkeys());
    desktop::type_keys(*display, window, "alt+Return");
    EXPECT_EQ(desktop::letterboxed_within(*display, "root", machine.snap("guest.png")), 0)
        << "screen pixels that differ from the letterboxed picture";
    desktop::type_keys(*display, window, "Escape");
    type_text("exit");
    desktop::type_keys(*display, window, "Return");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

// On a German layout y and z swap places. DOSBox is sent the keys' places
// (the US z and y keys) and its German layout, taken from the desktop's,
// makes a y and a z of them again, giving the scan codes of the keys so
// labelled too: 79h at 15h, 7Ah at 2Ch, as DOS's KEYB GR does. Without the
// desktop's layout the two would come out swapped.
TEST_P(DosWindow, ItTypesWithTheDesktopsLayout) {
    std::string layout =
        desktop::output_of("setxkbmap -display " + display->name() + " de && setxkbmap -display " +
                           display->name() + " -query");
    ASSERT_NE(layout.find("layout:     de"), std::string::npos) << layout;
    ASSERT_NO_FATAL_FAILURE(start_textkeys());
    desktop::type_keys(*display, window, "y z Escape");
    std::string text = text_after_textkeys();
    EXPECT_NE(text.find("K 79 15\nK 7A 2C\nK 1B 01"), std::string::npos) << text;
}

// The layout as the desktop has it when the program starts, not when the
// window opened: a session started on a US layout, then German set, or a
// us,de toggle switched to its second group. The key at the German z (X's
// keycode 29, the US y place, where xdotool finds z in the German group) then
// types z with the scan code of the US z key, 2Ch, as KEYB GR gives it; read
// as US it would be y at 15h.
TEST_P(DosWindow, ItFollowsALayoutChangedDuringTheSession) {
    struct Change {
        const char* layouts;
        unsigned group;
    } changes[] = {{"de", 0}, {"us,de", 1}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.layouts);
        desktop::output_of("setxkbmap -display " + display->name() + " us");
        snap_headless("snap prompt.png \"textkeys\" Enter wait 1000 snap guest.png Esc insert C "
                      "\"exit\" Enter");
        start();
        ASSERT_NE(window, 0u);
        expect_shown("prompt.png");
        desktop::output_of("setxkbmap -display " + display->name() + " -layout " + change.layouts);
        ASSERT_TRUE(desktop::lock_keyboard_group(*display, change.group));
        type_text("textkeys");
        desktop::type_keys(*display, window, "Return");
        expect_guest_shown("guest.png");
        desktop::type_keys(*display, window, "z Escape");
        std::string text = text_after_textkeys();
        EXPECT_NE(text.find("K 7A 2C\nK 1B 01"), std::string::npos) << text;
        type_text("exit");
        desktop::type_keys(*display, window, "Return");
        EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
        pid = -1;
    }
}

// Enter on the program in the browser: the restart batch runs it in the
// same window, nothing else is mapped while it runs, and the browser comes
// back after it (the launcher batch pauses first). Then the same from the
// F9 shell: the program's lines stay above the shell's next prompt.
TEST_P(DosWindow, FromTheBrowserAndTheShellItShowsAloneAndTheBrowserComesBack) {
    machine.install_programs("ROAMER");
    machine.keys("");
    ASSERT_EQ(machine.run("ROAMERC.EXE", {}, c / "ROAMER").exit_code, 0);
    fs::create_directories(c / "GAMES");
    fs::rename(c / "TEXTKEYS.COM", c / "GAMES" / "TEXTKEYS.COM");
    // C:\ lists GAMES first; in GAMES: ".", "..", TEXTKEYS.COM.
    machine.set("programs", "dos_emulator = dosbox");
    machine.keys("snap root.png Enter snap games.png Down Down Enter wait 1000 snap guest.png Esc "
                 "insert C snap paused.png Space snap again.png F9 snap shell.png \"textkeys\" "
                 "Enter wait 1000 snap shell_guest.png Esc insert C snap shell_after.png "
                 "\"exit\" Enter snap back.png Esc y");
    scenario::Result headless = machine.run("COMMAND.COM", {"/C", "ROAMER"});
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    std::string settings = machine.read(c / "roamer.cfg");

    start({"/C", "ROAMER"});
    ASSERT_NE(window, 0u);
    expect_shown("root.png");
    std::this_thread::sleep_for(300ms); // ROAMER flushes keys typed while it starts
    desktop::type_keys(*display, window, "Return");
    expect_shown("games.png");
    std::this_thread::sleep_for(300ms);
    MapRecorder maps(display->name());
    ASSERT_TRUE(maps.recording());
    desktop::type_keys(*display, window, "Down Down Return");
    expect_guest_shown("guest.png");
    EXPECT_EQ(maps.mapped(), 0) << "a window was mapped while the program ran";
    desktop::type_keys(*display, window, "Escape");
    expect_shown("paused.png");
    desktop::type_keys(*display, window, "space");
    expect_shown("again.png");
    EXPECT_EQ(maps.mapped(), 0);
    std::this_thread::sleep_for(300ms);
    desktop::type_keys(*display, window, "F9");
    expect_shown("shell.png");
    type_text("textkeys");
    desktop::type_keys(*display, window, "Return");
    expect_guest_shown("shell_guest.png");
    desktop::type_keys(*display, window, "Escape");
    expect_shown("shell_after.png");
    type_text("exit");
    desktop::type_keys(*display, window, "Return");
    expect_shown("back.png");
    EXPECT_EQ(maps.mapped(), 0) << "a window was mapped while the programs ran";
    std::this_thread::sleep_for(300ms);
    desktop::type_keys(*display, window, "Escape y");
    std::this_thread::sleep_for(300ms);
    desktop::type_keys(*display, window, "space");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
    EXPECT_NE(machine.trace().find("dosbox C:\\GAMES\\TEXTKEYS.COM"), std::string::npos);
}

// A dosbox on the PATH that is no ELF program (a script in front of it)
// takes no library: DOSBox shows in a window of its own, and the program's
// lines still come back into our cells.
TEST_P(DosWindow, ADosboxWithoutTheLibraryShowsInItsOwnWindow) {
    std::string own =
        textkeys_in_own_window("#!/bin/sh\nexec /usr/bin/dosbox \"$@\"\n", machine.root() / "bin");
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(own.empty());
    desktop::xdotool(*display, "windowfocus --sync " + own + " key --delay 100 a Escape");
    std::string text = text_after_textkeys();
    EXPECT_NE(text.find("FIRST LINE\nRED ON BLUE\nK 61 1E\nK 1B 01"), std::string::npos) << text;
    type_text("exit");
    desktop::type_keys(*display, window, "Return");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

// Keys typed while DOSBox starts are not lost: those typed before our
// before program ran reach DOSBox's keyboard buffer through it, the later
// ones follow once the picture is on view.
TEST_P(DosWindow, KeysTypedWhileItStartsReachIt) {
    snap_headless("snap prompt.png \"exit\" Enter");
    start();
    ASSERT_NE(window, 0u);
    expect_shown("prompt.png");
    type_text("textkeys");
    // The same key twice is two keys, whichever way it went.
    desktop::type_keys(*display, window, "Return a a b b c Escape");
    std::string text = text_after_textkeys();
    EXPECT_NE(text.find("K 61 1E\nK 61 1E\nK 62 30\nK 62 30\nK 63 2E\nK 1B 01"), std::string::npos)
        << text;
}

// Keys typed at once after the key that ends the program reach our prompt
// whole, as on a DOS machine the next program reads them: DOSBox takes a
// while to quit after the program, and the keys it holds unread and those
// it never took come back to our buffer, in order and none twice.
TEST_P(DosWindow, KeysTypedAsItEndsReachOurPrompt) {
    ASSERT_NO_FATAL_FAILURE(start_textkeys());
    // A millisecond apart: all typed before DOSBox has quit, some before
    // the program has.
    desktop::xdotool(*display, "windowfocus --sync " + std::to_string(window) +
                                   " key --delay 1 Escape e x i t Return");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0))
        << text_snap::screen(desktop::grab(*display, std::to_string(window)));
}

// Where the screen shows a picture at its own shape (aspect = square) in
// the 640x350 window of scale 1: the largest box of that shape, centred.
struct Box {
    int x, y, width, height;
};

Box box_for(int width, int height) {
    if (640L * height > 350L * width) {
        int inside = static_cast<int>(350L * width / height);
        return {(640 - inside) / 2, 0, inside, 350};
    }
    int inside = static_cast<int>(640L * height / width);
    return {0, (350 - inside) / 2, 640, inside};
}

// A mode of MOUSEAT and the places clicked in it: cells (column, row) in
// text, else pixels.
struct MouseMode {
    std::string letter;
    int columns;   // text: 80 or 40; 0 graphics
    int x_doubled; // 2 where the driver doubles x (mode 13h)
    std::vector<std::pair<int, int>> places;
};

std::string lines_in(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Places = std::vector<std::pair<int, int>>;

// MOUSEAT's lines "x y".
Places places_in(const std::string& text) {
    Places places;
    std::istringstream in(text);
    for (int x, y; in >> x >> y;) places.emplace_back(x, y);
    return places;
}

// A click gives the program (INT 33h) the place under the pointer: in text
// a place in the cell under it in DOS's virtual 640x200 (8 per row, 8 per
// column at 80 columns, 16 at 40), in mode 13h the pixel with x doubled,
// at 640x480 the pixel. The places include the right ninth of the text
// screen, which DOSBox's own mapping of text to 720 across cannot reach,
// and each corner.
TEST_P(DosWindow, AClickIsWhereThePointerIsInEveryMode) {
    const std::vector<MouseMode> modes = {
        {"t", 80, 1, {{0, 0}, {79, 24}, {40, 12}, {75, 3}}},
        {"f", 40, 1, {{0, 0}, {39, 24}, {20, 12}, {36, 5}}},
        {"m", 0, 2, {{0, 0}, {319, 199}, {160, 100}, {300, 13}}},
        {"v", 0, 1, {{0, 0}, {639, 479}, {320, 240}, {601, 77}}},
    };
    // Headless, the pictures to wait for: each mode's screen of colour 1,
    // and ours after it.
    std::string script = "snap prompt.png ";
    for (const MouseMode& mode : modes)
        script += "\"mouseat " + mode.letter + "\" Enter wait 1000 snap " + mode.letter +
                  ".png Esc insert C snap " + mode.letter + "_after.png ";
    snap_headless(script + "\"exit\" Enter");
    start();
    ASSERT_NE(window, 0u);
    expect_shown("prompt.png");
    const fs::path clicks = c / "MOUSE.TXT";
    for (const MouseMode& mode : modes) {
        SCOPED_TRACE("mouseat " + mode.letter);
        type_text("mouseat " + mode.letter);
        desktop::type_keys(*display, window, "Return");
        expect_guest_shown(mode.letter + ".png");
        scenario::Snap picture = machine.snap(mode.letter + ".png");
        const int width = picture.width, height = picture.height;
        Box box = box_for(width, height);
        Places expected;
        int count = 0;
        for (auto [across, down] : mode.places) {
            // The pixel aimed at: a cell's middle in text, else the pixel.
            int px = across, py = down;
            if (mode.columns) {
                px = across * width / mode.columns + width / mode.columns / 2;
                py = down * height / 25 + height / 50;
            }
            // Its middle in the window, and the pixel the window shows there
            // (nearest scaling: the one whose stretched cell holds it).
            int wx = box.x + (2 * px + 1) * box.width / (2 * width);
            int wy = box.y + (2 * py + 1) * box.height / (2 * height);
            int ux = (wx - box.x) * width / box.width, uy = (wy - box.y) * height / box.height;
            if (mode.columns)
                expected.emplace_back(ux * mode.columns / width, uy * 25 / height);
            else
                expected.emplace_back(ux * mode.x_doubled, uy);
            desktop::xdotool(*display, "mousemove --window " + std::to_string(window) + " " +
                                           std::to_string(wx) + " " + std::to_string(wy) +
                                           " click 1");
            ++count;
            auto deadline = std::chrono::steady_clock::now() + 20s;
            while (std::ranges::count(lines_in(clicks), '\n') < count &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(50ms);
        }
        Places got = places_in(lines_in(clicks));
        // In text, the cells of those places.
        if (mode.columns)
            for (auto& [x, y] : got) x /= 640 / mode.columns, y /= 8;
        EXPECT_EQ(got, expected) << lines_in(clicks);
        desktop::type_keys(*display, window, "Escape");
        expect_shown(mode.letter + "_after.png");
    }
    type_text("exit");
    desktop::type_keys(*display, window, "Return");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

// Closed while the program waits for a key: DOSBox is asked to quit, the
// session ends with 0 and nothing of it is left running.
TEST_P(DosWindow, ClosingTheWindowWhileItWaitsEndsEverything) {
    ASSERT_NO_FATAL_FAILURE(start_textkeys());
    ASSERT_NO_FATAL_FAILURE(close_and_expect_nothing_left());
}

// Closed at our prompt after a program: the DOSBox kept for the next one,
// stopped meanwhile, goes with the session.
TEST_P(DosWindow, ClosingTheWindowAfterAProgramEndsTheKeptDosbox) {
    ASSERT_NO_FATAL_FAILURE(start_textkeys());
    desktop::type_keys(*display, window, "Escape");
    std::string text = text_after_textkeys();
    ASSERT_NE(text.find("K 1B 01"), std::string::npos) << text;
    EXPECT_EQ(dosbox_state(file), "T") << "a stopped DOSBox waits for the next program";
    ASSERT_NO_FATAL_FAILURE(close_and_expect_nothing_left());
}

// The same with a dosbox script in front that starts the real one without
// exec, a program in the background and one that leaves the process group
// by setsid: none of them outlives the close.
TEST_P(DosWindow, ClosingTheWindowEndsWhatAWrappedDosboxStarted) {
    fs::path bin = machine.root() / "bin";
    fs::create_directories(bin);
    fs::create_symlink("/bin/sleep", bin / "nap");
    std::string nap = (bin / "nap").string();
    std::string own = textkeys_in_own_window(
        "#!/bin/sh\n" + nap + " 600 &\nsetsid " + nap + " 601 &\n/usr/bin/dosbox \"$@\"\n", bin);
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(own.empty());
    ASSERT_NO_FATAL_FAILURE(close_and_expect_nothing_left());
}

INSTANTIATE_TEST_SUITE_P(Managers, DosWindow, ::testing::Values(Manager::none, Manager::openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                             return info.param == Manager::none ? "NoManager" : "Openbox";
                         });

} // namespace

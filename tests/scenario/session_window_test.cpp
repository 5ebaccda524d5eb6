// The session's one window under a virtual X server, with and without a
// window manager, driven by real key events: the shell, a launch and ROAMER
// again keep the same window; host output, AltGr, full screen, a killed
// screen process and a closed window. Each state is awaited as the pixels
// of a headless snap of the same keys.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "tests/support/scenario.h"
#include "tests/support/scenario_desktop.h"
#include "tests/support/scenario_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Manager { none, openbox };

// Colours as a host program writes them: the relay maps the terminal's
// order onto the PC's (red 1 -> 4, blue 4 -> 1, yellow 3 -> brown 6), bold
// to the bright bit, 256 colours and true colour to the nearest of the 16.
constexpr const char* colour_script =
    "#!/bin/sh\n"
    "printf '\\033[31mred\\033[0m \\033[1;32mbright green\\033[0m \\033[44;33mon blue\\033[0m\\n'\n"
    "printf '\\033[7mreverse\\033[0m \\033[38;5;208morange\\033[0m "
    "\\033[38;2;0;0;255mtrue blue\\033[0m\\n'\n";

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SessionWindow : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        if (std::string tool = desktop::missing_tool({"openbox", "setxkbmap"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        display = std::make_unique<desktop::VirtualDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        if (GetParam() == Manager::openbox) {
            manager = std::make_unique<desktop::WindowManager>(*display);
            ASSERT_TRUE(manager->managing()) << "openbox did not take over the display";
        }
    }
    void TearDown() override { desktop::stop(pid); }

    // ROAMER in C:\ROAMER after its first run there, as a new user installs it.
    void install() {
        machine.install_programs("ROAMER");
        machine.keys("");
        scenario::Result first = machine.run("ROAMERC.EXE", {}, c / "ROAMER");
        ASSERT_EQ(first.exit_code, 0) << first.err;
        settings = machine.read(c / "roamer.cfg");
        launcher = machine.read(c / "roamer.bat");
    }

    // The keys' snaps from a headless run of the same command line; the
    // settings it saved are put back.
    void snap_headless(const std::vector<std::string>& args, const std::string& keys) {
        machine.keys(keys);
        scenario::Result headless = machine.run("COMMAND.COM", args);
        ASSERT_EQ(headless.exit_code, 0) << headless.err;
        if (!settings.empty()) machine.write(c / "roamer.cfg", settings);
    }

    // COMMAND.COM in a window of the display, in C:\ as the run command starts it.
    void start(const std::vector<std::string>& args, const std::string& video_lines = "") {
        fs::path file = machine.write(
            "window.ini", "[drives]\nC = " + c.string() +
                              "\n[environment]\nCOMSPEC = C:\\COMMAND.COM\n"
                              "PATH = C:\\;C:\\ROAMER\nPROMPT = $P$G\n"
                              "[video]\nbackend = window\nscale = 1\naspect = square\n" +
                              video_lines);
        desktop::stop(pid);
        pid = desktop::start_in_window(*display, file, "COMMAND.COM", args, c);
        window = desktop::find_window(*display, pid);
    }

    // The one ROAMER window once a screen process other than closed_screen
    // shows it (the X server may give the new window the old one's id), or 0.
    unsigned long window_of_another_screen(pid_t closed_screen) const {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::string windows = desktop::roamer_windows(*display);
            if (!windows.empty() && windows.find('\n') == windows.size() - 1) {
                unsigned long found = std::stoul(windows);
                pid_t owner = desktop::window_pid(*display, found);
                if (owner > 0 && owner != closed_screen) return found;
            }
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }

    void expect_shown(const std::string& snap) {
        EXPECT_EQ(desktop::shown_within(*display, window, machine.snap(snap)), 0)
            << "pixels of the window that differ from " << snap << " (-1: wrong size)";
    }

    // ROAMER flushes the keys typed while it starts, as on DOS: type only
    // once its screen is up and its loop polls.
    void browser_shown(const std::string& snap) {
        expect_shown(snap);
        std::this_thread::sleep_for(300ms);
    }

    void type_text(const std::string& text) {
        desktop::xdotool(*display, "windowfocus --sync " + std::to_string(window) +
                                       " type --delay 50 '" + text + "'");
    }

    // The window's text, read back through the 8x14 font.
    std::string window_text() const {
        return text_snap::screen(desktop::grab(*display, std::to_string(window)));
    }

    std::string window_text_within(const std::string& wanted) const {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        std::string text = window_text();
        while (text.find(wanted) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            text = window_text();
        }
        return text;
    }

    // The settings after F5, which steps the text colour up by one.
    std::string brighter_settings() const {
        std::string bytes = settings;
        ++bytes[0];
        return bytes;
    }

    void expect_session_ended_and_saved(const std::string& saved) {
        EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
        EXPECT_EQ(desktop::roamer_windows(*display), "") << "a window outlived the session";
        EXPECT_EQ(machine.read(c / "roamer.cfg"), saved);
        EXPECT_EQ(machine.read(c / "roamer.bat"), launcher);
    }

    scenario::Machine machine;
    const fs::path c = machine.drive('C');
    std::string settings, launcher;
    std::unique_ptr<desktop::VirtualDisplay> display;
    std::unique_ptr<desktop::WindowManager> manager;
    pid_t pid = -1;
    unsigned long window = 0;
};

TEST_P(SessionWindow, ShellLaunchAndReturnKeepTheOneWindowOverFiveRounds) {
    install();
    machine.write(c / "GAMES" / "PLAY.BAT", "@echo off\r\necho Hello from the game\r\n");
    // C:\ lists GAMES first; in GAMES, ".", "..", play.bat; ROAMER comes back
    // on "." after the launch.
    snap_headless({"/C", "ROAMER"}, "snap root.png Enter snap games.png F9 snap shell.png "
                                    "\"exit\" Enter snap back.png Down Down Enter snap paused.png "
                                    "Space snap again.png Esc y");

    start({"/C", "ROAMER"});
    ASSERT_NE(window, 0u);
    browser_shown("root.png");
    const std::string placed = desktop::geometry(*display, window);
    desktop::type_keys(*display, window, "Return");
    browser_shown("games.png");

    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        desktop::type_keys(*display, window, "F9");
        expect_shown("shell.png");
        type_text("exit");
        desktop::type_keys(*display, window, "Return");
        browser_shown("back.png");
        desktop::type_keys(*display, window, "Down Down Return");
        expect_shown("paused.png");
        desktop::type_keys(*display, window, "space");
        browser_shown("again.png");
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(desktop::roamer_windows(*display), std::to_string(window) + "\n");
        EXPECT_EQ(desktop::geometry(*display, window), placed);
    }

    // The farewell stays until a key.
    desktop::type_keys(*display, window, "Escape y");
    EXPECT_NE(window_text_within("Thanks for using ROAMER!").find("Thanks for using ROAMER!"),
              std::string::npos);
    desktop::type_keys(*display, window, "space");
    expect_session_ended_and_saved(settings);
}

// With the console on the terminal, F9 closes the graphics window and the
// shell's end opens a new one (the shell ends at once here: its terminal
// input is /dev/null). Each new window stands exactly where the first one
// was, its client area and not its frame at the place remembered.
TEST_P(SessionWindow, OnTheTerminalConsoleTheGraphicsWindowComesBackAtItsPlace) {
    install();
    snap_headless({"/C", "ROAMER"}, "snap root.png F9 \"exit\" Enter snap back.png Esc y");
    start({"/C", "ROAMER"}, "console = terminal\n");
    ASSERT_NE(window, 0u);
    browser_shown("root.png");
    // Position and size: the window's id may change.
    auto place = [this] {
        std::string geometry = desktop::geometry(*display, window);
        return geometry.substr(geometry.find('\n') + 1);
    };
    const std::string placed = place();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t closed_screen = desktop::window_pid(*display, window);
        desktop::type_keys(*display, window, "F9");
        window = window_of_another_screen(closed_screen);
        ASSERT_NE(window, 0u) << "no new window";
        browser_shown("back.png");
        // The window manager may still move a new window after it maps.
        auto deadline = std::chrono::steady_clock::now() + 5s;
        std::string geometry = place();
        while (geometry != placed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            geometry = place();
        }
        EXPECT_EQ(geometry, placed);
    }
    desktop::type_keys(*display, window, "Escape y");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

TEST_P(SessionWindow, AHostScriptsColouredOutputShowsAsTheHeadlessCells) {
    machine.write(c / "COLOURS.EXE", colour_script, true);
    snap_headless({}, "snap prompt.png \"colours\" Enter snap colours.png \"exit\" Enter");
    // The snap holds the colours, so the window is compared with more than
    // white on black: row 1 is the prompt, rows 2 and 3 the script's lines.
    scenario::Snap colours = machine.snap("colours.png");
    EXPECT_EQ(text_snap::trimmed_row(colours, 2), "red bright green on blue");
    EXPECT_EQ(text_snap::cell_colours(colours, 2, 0), 0x04);
    EXPECT_EQ(text_snap::cell_colours(colours, 2, 4), 0x0A);
    EXPECT_EQ(text_snap::cell_colours(colours, 2, 17), 0x16);
    EXPECT_EQ(text_snap::cell_colours(colours, 3, 0), 0x70);

    start({});
    ASSERT_NE(window, 0u);
    expect_shown("prompt.png");
    type_text("colours");
    desktop::type_keys(*display, window, "Return");
    expect_shown("colours.png");
    type_text("exit");
    desktop::type_keys(*display, window, "Return");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

TEST_P(SessionWindow, ABackslashTypedWithAltGrOnAGermanLayoutReachesCommandCom) {
    fs::create_directories(c / "SUB");
    snap_headless({}, "snap prompt.png \"exit\" Enter");
    std::string layout =
        desktop::output_of("setxkbmap -display " + display->name() + " de && setxkbmap -display " +
                           display->name() + " -query");
    ASSERT_NE(layout.find("layout:     de"), std::string::npos) << layout;

    start({});
    ASSERT_NE(window, 0u);
    expect_shown("prompt.png");
    // On this layout the backslash is AltGr+ß; ß alone would be a glyph of
    // its own (0xE1) and "cdßsub" an invalid directory.
    type_text("cd");
    desktop::xdotool(*display, "windowfocus --sync " + std::to_string(window) +
                                   " keydown ISO_Level3_Shift key ssharp keyup ISO_Level3_Shift");
    type_text("sub");
    desktop::type_keys(*display, window, "Return");
    type_text("cd > CWD.TXT");
    desktop::type_keys(*display, window, "Return");
    type_text("exit");
    desktop::type_keys(*display, window, "Return");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
    EXPECT_EQ(file_text(c / "SUB" / "CWD.TXT"), "C:\\SUB\r\n") << window_text();
}

TEST_P(SessionWindow, KillingTheScreenProcessEndsTheSessionAsAClosedWindowDoes) {
    install();
    snap_headless({"/C", "ROAMER"}, "snap browser.png F5 snap brighter.png Esc y");
    start({"/C", "ROAMER"});
    ASSERT_NE(window, 0u);
    browser_shown("browser.png");
    desktop::type_keys(*display, window, "F5");
    expect_shown("brighter.png");

    pid_t screen = desktop::window_pid(*display, window);
    ASSERT_GT(screen, 0);
    std::string command_line = file_text("/proc/" + std::to_string(screen) + "/cmdline");
    std::replace(command_line.begin(), command_line.end(), '\0', ' ');
    ASSERT_NE(command_line.find("roamer-screen"), std::string::npos) << command_line;
    ASSERT_NE(command_line.find("--watch " + std::to_string(pid) + " "), std::string::npos)
        << command_line;
    ASSERT_EQ(::kill(screen, SIGKILL), 0);
    expect_session_ended_and_saved(brighter_settings());
}

TEST_P(SessionWindow, AltEnterFillsTheScreenLetterboxedAndBringsTheWindowBack) {
    install();
    snap_headless({"/C", "ROAMER"}, "snap browser.png Esc y");
    start({"/C", "ROAMER"});
    ASSERT_NE(window, 0u);
    browser_shown("browser.png");
    const std::string placed = desktop::geometry(*display, window);
    const scenario::Snap browser = machine.snap("browser.png");

    desktop::type_keys(*display, window, "alt+Return");
    auto deadline = std::chrono::steady_clock::now() + 30s;
    long wrong = desktop::letterbox_mismatches(desktop::grab(*display, "root"), browser);
    while (wrong != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        wrong = desktop::letterbox_mismatches(desktop::grab(*display, "root"), browser);
    }
    EXPECT_EQ(wrong, 0) << "screen pixels that differ from the letterboxed picture";

    desktop::type_keys(*display, window, "alt+Return");
    deadline = std::chrono::steady_clock::now() + 30s;
    std::string geometry = desktop::geometry(*display, window);
    while (geometry != placed && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        geometry = desktop::geometry(*display, window);
    }
    EXPECT_EQ(geometry, placed);
    EXPECT_EQ(desktop::roamer_windows(*display), std::to_string(window) + "\n");
    // Alt+Enter is not passed on: Enter would have opened GAMES.
    expect_shown("browser.png");
    desktop::type_keys(*display, window, "Escape y");
    expect_session_ended_and_saved(settings);
}

TEST_P(SessionWindow, ClosingTheWindowEndsTheSessionWithCodeZeroAndSaves) {
    install();
    snap_headless({"/C", "ROAMER"},
                  "snap browser.png F5 snap brighter.png F9 snap shell.png \"exit\" Enter Esc y");
    struct Place {
        const char* name;
        bool at_the_prompt;
    };
    for (Place place : {Place{"in the browser", false}, Place{"at the F9 shell's prompt", true}}) {
        SCOPED_TRACE(place.name);
        machine.write(c / "roamer.cfg", settings);
        start({"/C", "ROAMER"});
        ASSERT_NE(window, 0u);
        browser_shown("browser.png");
        desktop::type_keys(*display, window, "F5");
        expect_shown("brighter.png");
        if (place.at_the_prompt) {
            desktop::type_keys(*display, window, "F9");
            expect_shown("shell.png");
        }
        ASSERT_TRUE(desktop::ask_window_to_close(*display, window));
        expect_session_ended_and_saved(brighter_settings());
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, SessionWindow,
                         ::testing::Values(Manager::none, Manager::openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                             return info.param == Manager::none ? "NoManager" : "Openbox";
                         });

} // namespace

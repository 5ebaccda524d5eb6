// The session's window on a Wayland desktop with no X server (weston's
// headless backend, its kiosk shell showing the window full screen, so every
// picture is letterboxed on its 1024x768 output): the window opens and draws,
// the browser takes keys typed on the compositor's seat, a DOS program shows
// in it and types with the compositor's German keymap; without a seat, and
// for a DOSBox that would need a window of its own, one line says why not.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "tests/support/scenario.h"
#include "tests/support/scenario_desktop.h"
#include "tests/support/scenario_text.h"
#include "tests/support/scenario_wayland.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WaylandWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string tool = wayland::missing(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        fs::copy_file(fs::path(ROAMER_DIR) / "EGAVGA.BGI", c / "EGAVGA.BGI");
    }
    void TearDown() override { desktop::stop(pid); }

    void open_desktop(const wayland::Options& options = {}) {
        compositor = std::make_unique<wayland::Compositor>(options);
        ASSERT_TRUE(compositor->running()) << "weston did not start";
    }

    // A program of the machine on the compositor, no X display anywhere.
    void start(const std::string& program, const std::vector<std::string>& args,
               const std::string& machine_lines = "") {
        fs::path file =
            machine.write("wayland.ini",
                          "[drives]\nC = " + c.string() +
                              "\n[environment]\nCOMSPEC = C:\\COMMAND.COM\nPATH = C:\\;C:\\ROAMER\n"
                              "PROMPT = $P$G\n[video]\nbackend = window\nscale = 1\n"
                              "aspect = square\n" +
                              machine_lines);
        pid = desktop::start_on_display(compositor->variables(), file, program, args, c);
    }

    void expect_shown(const std::string& snap) {
        EXPECT_EQ(wayland::letterboxed_within(*compositor, machine.snap(snap)), 0)
            << "pixels of the output that differ from " << snap << " letterboxed; "
            << desktop::started_output();
    }

    // Keys at their US places: the text's letters, then Enter.
    void type_line(const std::vector<int>& codes) {
        for (int code : codes) compositor->key(code);
        compositor->key(KEY_ENTER);
    }

    std::string text_within(const std::string& wanted) {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        std::string text;
        while (text.find(wanted) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            text = text_snap::screen(wayland::picture_of(compositor->snap(), 640, 350));
        }
        return text;
    }

    scenario::Machine machine;
    const fs::path c = machine.drive('C');
    std::unique_ptr<wayland::Compositor> compositor;
    pid_t pid = -1;
};

TEST_F(WaylandWindow, TheWindowOpensAndShowsWhatTheHeadlessSnapShows) {
    machine.keys("snap check.png Esc");
    scenario::Result headless = machine.run("GFXCHECK.EXE");
    ASSERT_EQ(headless.exit_code, 0) << headless.err;
    ASSERT_NO_FATAL_FAILURE(open_desktop());
    start("GFXCHECK.EXE", {});
    expect_shown("check.png");
    compositor->key(KEY_ESC);
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0)) << desktop::started_output();
}

// A second start with the desktop's activation token: refused as ever, and
// the window, shown anew to hand the token on (weston 10 itself takes no
// tokens), still shows its picture and takes its keys.
TEST_F(WaylandWindow, ASecondStartsTokenLeavesTheWindowShowingAndTakingKeys) {
    machine.keys("snap check.png Esc");
    ASSERT_EQ(machine.run("GFXCHECK.EXE").exit_code, 0);
    ASSERT_NO_FATAL_FAILURE(open_desktop());
    start("GFXCHECK.EXE", {});
    expect_shown("check.png");
    fs::path again = machine.write(machine.root() / "again" / "wayland.ini",
                                   "[drives]\nC = " + c.string() + "\n[video]\nbackend = window\n");
    std::vector<std::string> variables = compositor->variables();
    variables.push_back("XDG_ACTIVATION_TOKEN=roamer-test-token");
    pid_t second = desktop::start_on_display(variables, again, "GFXCHECK.EXE", {}, c);
    EXPECT_EQ(desktop::wait_exit(second, 20s), std::optional<int>(2));
    EXPECT_NE(desktop::started_output().find("Another session of this machine is running"),
              std::string::npos)
        << desktop::started_output();
    expect_shown("check.png");
    compositor->key(KEY_ESC);
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

// The app_id a task bar groups the window by is the desktop entry's name,
// as the X11 class is: seen in weston's log of its clients' requests.
TEST_F(WaylandWindow, ItsAppIdIsTheDesktopEntrysName) {
    machine.keys("snap check.png Esc");
    ASSERT_EQ(machine.run("GFXCHECK.EXE").exit_code, 0);
    ASSERT_NO_FATAL_FAILURE(open_desktop({.log_protocol = true}));
    start("GFXCHECK.EXE", {});
    expect_shown("check.png");
    std::string log = compositor->log();
    EXPECT_NE(log.find(".set_app_id(\"io.github.roamer.Roamer\")"), std::string::npos)
        << log.substr(0, 4000);
    compositor->key(KEY_ESC);
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

TEST_F(WaylandWindow, TheBrowserDrawsAndTakesTheSeatsKeys) {
    machine.install_programs("ROAMER");
    machine.keys("");
    ASSERT_EQ(machine.run("ROAMERC.EXE", {}, c / "ROAMER").exit_code, 0);
    std::string settings = machine.read(c / "roamer.cfg");
    machine.keys("snap browser.png F5 snap brighter.png Esc y");
    ASSERT_EQ(machine.run("COMMAND.COM", {"/C", "ROAMER"}).exit_code, 0);
    machine.write(c / "roamer.cfg", settings);

    ASSERT_NO_FATAL_FAILURE(open_desktop());
    start("COMMAND.COM", {"/C", "ROAMER"});
    expect_shown("browser.png");
    std::this_thread::sleep_for(300ms); // ROAMER flushes the keys typed while it starts
    compositor->key(KEY_F5);
    expect_shown("brighter.png");
    compositor->key(KEY_ESC);
    compositor->key(KEY_Y);
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0)) << desktop::started_output();
}

// On the German keymap the key at the US y place is z. DOSBox is sent the
// place and its German layout (from the keymap's letters) makes z of it,
// with the scan code of the US z key, 2Ch, as KEYB GR gives it; on US it
// would be y at 15h. TEXTKEYS is copied as TK.COM: no y or z to type.
TEST_F(WaylandWindow, ADosProgramShowsInItAndTypesWithTheGermanKeymap) {
    if (desktop::output_of("command -v dosbox").empty()) GTEST_SKIP() << "dosbox is not installed";
    fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / "TEXTKEYS.COM", c / "TK.COM");
    machine.set("programs", "dos_emulator = dosbox");
    machine.keys(
        "snap prompt.png \"tk\" Enter wait 1000 snap guest.png Esc insert C \"exit\" Enter");
    ASSERT_EQ(machine.run("COMMAND.COM").exit_code, 0);

    ASSERT_NO_FATAL_FAILURE(open_desktop({.keymap_layout = "de"}));
    start("COMMAND.COM", {});
    expect_shown("prompt.png");
    type_line({KEY_T, KEY_K});
    expect_shown("guest.png");
    compositor->key(KEY_Y);
    compositor->key(KEY_ESC);
    std::string text = text_within("K 1B 01");
    EXPECT_NE(text.find("K 7A 2C\nK 1B 01"), std::string::npos) << text;
    type_line({KEY_E, KEY_X, KEY_I, KEY_T});
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0)) << desktop::started_output();
}

// A DOSBox that takes no library (a script in front of it) would show in a
// window of its own, which SDL 1.2 opens on X only: the run says so in one
// line in our window and does not start it.
TEST_F(WaylandWindow, ADosboxThatNeedsItsOwnWindowIsRefusedInOneLine) {
    fs::path bin = machine.root() / "bin";
    machine.write(bin / "dosbox", "#!/bin/sh\nexec /usr/bin/dosbox \"$@\"\n", true);
    fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / "TEXTKEYS.COM", c / "TK.COM");
    ASSERT_NO_FATAL_FAILURE(open_desktop());
    const char* saved = std::getenv("PATH");
    std::string old = saved ? saved : "";
    ::setenv("PATH", (bin.string() + ":" + old).c_str(), 1);
    start("COMMAND.COM", {}, "[programs]\ndos_emulator = dosbox\n");
    ::setenv("PATH", old.c_str(), 1);
    ASSERT_NE(text_within("C:\\>").find("C:\\>"), std::string::npos);
    type_line({KEY_T, KEY_K});
    std::string line = "Cannot run C:\\TK.COM: DOSBox would show it in a window of its own, "
                       "which needs an X display, and there is none";
    // The line is wider than the screen: its first 80 columns, then the rest.
    std::string text = text_within(line.substr(0, 80));
    EXPECT_NE(text.find(line.substr(0, 80) + "\n" + line.substr(80) + "\n"), std::string::npos)
        << text;
    // The prompt goes on (the exit code is the failed start's, not asked here).
    type_line({KEY_E, KEY_X, KEY_I, KEY_T});
    EXPECT_TRUE(desktop::wait_exit(pid, 20s)) << desktop::started_output();
}

// weston without the test's module has no seat, on which SDL 2.26 would
// crash: the screen does not start and the program that wanted a window
// says why, once.
TEST_F(WaylandWindow, WithoutASeatOneLineSaysWhyThereIsNoWindow) {
    ASSERT_NO_FATAL_FAILURE(open_desktop({.seat = false}));
    start("GFXCHECK.EXE", {});
    EXPECT_TRUE(desktop::wait_exit(pid, 20s));
    std::string said = desktop::started_output();
    std::string line = "No window: the Wayland compositor has no seat (no keyboard or mouse), "
                       "which SDL needs\n";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("No window: No window"), std::string::npos) << said;
}

} // namespace

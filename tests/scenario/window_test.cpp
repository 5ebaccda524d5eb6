// The real window under a virtual X server: GFXCHECK.EXE shows the same
// pixels in it as the headless snap of its screen, costs no CPU while it
// waits, ends on Esc, and quits cleanly when the window is closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "tests/support/scenario.h"
#include "tests/support/scenario_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string tool = desktop::missing_tool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        display = std::make_unique<desktop::VirtualDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        fs::copy_file(fs::path(ROAMER_DIR) / "EGAVGA.BGI", machine.drive('C') / "EGAVGA.BGI");
    }
    void TearDown() override { desktop::stop(pid); }

    // GFXCHECK.EXE in a window of the virtual display, its machine file saying how.
    void start_in_window(const std::string& aspect) {
        std::string ini = "[drives]\nC = " + machine.drive('C').string() +
                          "\n[video]\nbackend = window\nscale = 1\naspect = " + aspect + "\n";
        fs::path file = machine.write("window.ini", ini);
        pid = desktop::start_in_window(*display, file, "GFXCHECK.EXE", {}, machine.drive('C'));
        window = desktop::find_window(*display, pid);
    }

    scenario::Machine machine;
    std::unique_ptr<desktop::VirtualDisplay> display;
    pid_t pid = -1;
    unsigned long window = 0;
};

TEST_F(WindowTest, ShowsWhatTheHeadlessSnapShowsAndEndsOnEsc) {
    machine.keys("snap check.png Esc");
    auto headless = machine.run("GFXCHECK.EXE");
    ASSERT_EQ(headless.exit_code, 0) << headless.err;

    start_in_window("square");
    ASSERT_NE(window, 0u);
    // The picture reaches the window at its first wait for a key.
    EXPECT_EQ(desktop::shown_within(*display, window, machine.snap("check.png")), 0)
        << "pixels of the window that differ from the snap (-1: wrong size)";

    // The window belongs to the session's screen process: the two together
    // are what waiting costs.
    pid_t screen = desktop::window_pid(*display, window);
    ASSERT_GT(screen, 0);
    long before = desktop::cpu_ms(pid) + desktop::cpu_ms(screen);
    std::this_thread::sleep_for(5s);
    long idle = desktop::cpu_ms(pid) + desktop::cpu_ms(screen) - before;
    RecordProperty("idle_cpu_ms_in_5s", static_cast<int>(idle));
    std::printf("GFXCHECK.EXE and its screen waiting in the window: %ld ms of CPU in 5 s\n", idle);
    // A busy polling loop would take most of the 5000 ms.
    EXPECT_LT(idle, 500);

    desktop::type_keys(*display, window, "Escape");
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

TEST_F(WindowTest, ClosingTheWindowQuitsWithExitCodeZero) {
    start_in_window("4:3");
    ASSERT_NE(window, 0u);
    // 640x350 at 4:3 shows as 640x480 at scale 1.
    EXPECT_NE(desktop::geometry(*display, window).find("Geometry: 640x480"), std::string::npos);
    ASSERT_TRUE(desktop::ask_window_to_close(*display, window));
    EXPECT_EQ(desktop::wait_exit(pid, 20s), std::optional<int>(0));
}

} // namespace

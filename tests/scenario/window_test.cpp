// The real window under a virtual X server: GFXCHECK.EXE shows the same
// pixels in it as the headless snap of its screen, ends on Esc, and quits
// cleanly when the window is closed. (What waiting costs is a figure of the
// benchmark report, not a test.)
#include <gtest/gtest.h>

#include <memory>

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

// The drive strip and the disk-error box in a real window under a virtual X
// server: the same pixels as the headless snaps of the same keys.
#include <gtest/gtest.h>

#include <thread>

#include "tests/scenario/popup_scenario.h"
#include "tests/support/scenario_desktop.h"

namespace {

using namespace popup_scenario;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ROAMERC.EXE in a window, on the drives of the headless run: C: and an
// A: whose folder is absent.
pid_t start_in_window(scenario::Machine& m, const desktop::VirtualDisplay& display) {
    std::string ini = "[drives]\nA = removable " + m.drive('a').string() +
                      "\nC = " + m.drive('c').string() +
                      "\n[video]\nbackend = window\nscale = 1\naspect = square\n";
    fs::path file = m.write(m.root() / "window.ini", ini);
    return desktop::start_in_window(display, file, "ROAMERC.EXE", {"-NOBATCH", "-NOBRIXOLAN"},
                                    m.drive('c'));
}

TEST(PopupWindow, TheDriveStripAndTheBoxOverTheBrowser) {
    if (std::string tool = desktop::missing_tool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    scenario::Machine m;
    ready_machine(m, text, bar);
    m.map_drive('A', true, false);
    m.keys("snap first.png d snap strip.png Left Left Enter snap box.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);

    desktop::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    pid_t pid = start_in_window(m, display);
    unsigned long window = desktop::find_window(display, pid);
    ASSERT_NE(window, 0u) << "ROAMERC.EXE showed no window";
    // Type only once the first screen is up: keys of the start-up are flushed.
    ASSERT_EQ(desktop::shown_within(display, window, m.snap("first.png")), 0);
    std::this_thread::sleep_for(300ms);
    desktop::type_keys(display, window, "d");
    EXPECT_EQ(desktop::shown_within(display, window, m.snap("strip.png")), 0) << "the drive strip";
    desktop::type_keys(display, window, "Left Left Return");
    EXPECT_EQ(desktop::shown_within(display, window, m.snap("box.png")), 0) << "the box";

    ASSERT_TRUE(desktop::ask_window_to_close(display, window));
    std::optional<int> code = desktop::wait_exit(pid, 20s);
    desktop::stop(pid);
    EXPECT_EQ(code, std::optional<int>(0));
}

} // namespace

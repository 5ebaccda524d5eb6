// The browser in a real window under a virtual X server: arrows, F5 and PgDn
// typed with xdotool give the same picture as the headless snap of the same
// keys.
#include <gtest/gtest.h>

#include <thread>

#include "tests/scenario/browser_scenario.h"
#include "tests/support/scenario_desktop.h"

namespace {

using namespace browser_scenario;
using namespace std::chrono_literals;

// ROAMERC.EXE as the launcher starts it, in a window of the display.
pid_t start_in_window(scenario::Machine& m, const desktop::VirtualDisplay& display,
                      const fs::path& cwd) {
    std::string ini = "[drives]\nC = " + m.drive('c').string() +
                      "\n[video]\nbackend = window\nscale = 1\naspect = square\n";
    fs::path file = m.write(m.root() / "window.ini", ini);
    return desktop::start_in_window(display, file, "ROAMERC.EXE", {"-NOBATCH", "-NOBRIXOLAN"}, cwd);
}

TEST(BrowserWindow, ShowsWhatTheHeadlessSnapShowsForTheSameKeys) {
    if (std::string tool = desktop::missing_tool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    scenario::Machine m;
    ready_machine(m);
    fs::path dir = m.drive('c') / "MANY";
    for (int i = 1; i <= 248; ++i) m.write(dir / ("f" + std::to_string(1000 + i)), "");

    m.keys("snap first.png Down Down Right F5 PgDn Down snap w.png");
    ASSERT_EQ(start(m, dir).exit_code, key_script_ended);

    desktop::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    pid_t pid = start_in_window(m, display, dir);
    unsigned long window = desktop::find_window(display, pid);
    ASSERT_NE(window, 0u) << "ROAMERC.EXE showed no window";
    // Keys typed during the start-up are flushed before the main loop, as in
    // DOS: type only once the first screen is up and the loop polls.
    ASSERT_EQ(desktop::shown_within(display, window, m.snap("first.png")), 0);
    std::this_thread::sleep_for(300ms);
    desktop::type_keys(display, window, "Down Down Right F5 Next Down");
    EXPECT_EQ(desktop::shown_within(display, window, m.snap("w.png")), 0)
        << "pixels of the window that differ from the snap (-1: wrong size)";

    // Closing the window ends the program with exit code 0 within seconds.
    ASSERT_TRUE(desktop::ask_window_to_close(display, window));
    std::optional<int> code = desktop::wait_exit(pid, 20s);
    desktop::stop(pid);
    EXPECT_EQ(code, std::optional<int>(0));
}

} // namespace

// The session's window at home under a window manager (openbox on a virtual
// X server): it opens at the largest whole scale at which it fits the screen
// with its frame, its class names the desktop entry a task bar groups it
// under, and a second start of the machine brings it to the front with the
// focus while the start itself is refused as before.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>

#include "tests/support/scenario.h"
#include "tests/support/scenario_desktop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool within(std::chrono::milliseconds limit, const std::function<bool()>& holds) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The numbers xprop prints after the property's name, in order.
std::vector<long> numbers_of(const std::string& text) {
    std::vector<long> numbers;
    std::string values =
        text.substr(text.find('=') == std::string::npos ? text.size() : text.find('=') + 1);
    std::regex number("[0-9]+");
    for (auto it = std::sregex_iterator(values.begin(), values.end(), number);
         it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stol(it->str()));
    return numbers;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class DesktopWindow : public ::testing::Test {
  protected:
    void open_desktop(const std::string& screen) {
        if (std::string tool = desktop::missing_tool({"openbox", "xprop"}); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        display = std::make_unique<desktop::VirtualDisplay>(screen);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        manager = std::make_unique<desktop::WindowManager>(*display);
        ASSERT_TRUE(manager->managing()) << "openbox did not take over the display";
    }
    void TearDown() override {
        desktop::stop(second);
        desktop::stop(pid);
    }

    // A machine file of drive C: in folder, the window at the scale it picks.
    fs::path machine_file(const fs::path& folder) {
        return machine.write(folder / "window.ini",
                             "[drives]\nC = " + c.string() +
                                 "\n[environment]\nCOMSPEC = C:\\COMMAND.COM\nPROMPT = $P$G\n"
                                 "[video]\nbackend = window\n");
    }

    void start() {
        pid =
            desktop::start_in_window(*display, machine_file(machine.root()), "COMMAND.COM", {}, c);
        window = desktop::find_window(*display, pid);
    }

    std::string property(const std::string& name) const {
        return desktop::output_of("xprop -display " + display->name() + " -id " +
                                  std::to_string(window) + " " + name + " 2>/dev/null");
    }

    // The client area, as the X server has it.
    Geometry client() const {
        std::string text = desktop::geometry(*display, window);
        std::smatch found;
        Geometry place;
        if (std::regex_search(text, found, std::regex("Position: (-?[0-9]+),(-?[0-9]+)")))
            place.x = std::stoi(found[1]), place.y = std::stoi(found[2]);
        if (std::regex_search(text, found, std::regex("Geometry: ([0-9]+)x([0-9]+)")))
            place.width = std::stoi(found[1]), place.height = std::stoi(found[2]);
        return place;
    }

    scenario::Machine machine;
    const fs::path c = machine.drive('C');
    std::unique_ptr<desktop::VirtualDisplay> display;
    std::unique_ptr<desktop::WindowManager> manager;
    pid_t pid = -1, second = -1;
    unsigned long window = 0;
};

// The picture is 640x480 at 4:3. On 1280x1024 twice that is exactly the
// screen's width, so with a frame of any width only 1 fits; on 1400x1100
// twice (1280x960) fits with openbox's frame (a few pixels a side, a title
// bar of some 20), three times does not.
struct FitCase {
    const char* screen;
    int width, height;
    int scale;
};

class DesktopWindowFit : public DesktopWindow, public ::testing::WithParamInterface<FitCase> {};

TEST_P(DesktopWindowFit, TheWindowWithItsFrameFitsTheScreenAtTheLargestScale) {
    const FitCase& fit = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_desktop(fit.screen));
    desktop::MappedWidths frames(*display);
    ASSERT_TRUE(frames.watching());
    start();
    ASSERT_NE(window, 0u);
    std::vector<long> frame; // left, right, top, bottom
    ASSERT_TRUE(within(10s, [&] {
        frame = numbers_of(property("_NET_FRAME_EXTENTS"));
        return frame.size() == 4;
    })) << "openbox set no frame extents";
    Geometry inner;
    bool settled = within(10s, [&] {
        inner = client();
        return inner.width == 640 * fit.scale && inner.height == 480 * fit.scale;
    });
    EXPECT_TRUE(settled) << "the window is " << inner.width << "x" << inner.height << ", not "
                         << 640 * fit.scale << "x" << 480 * fit.scale;
    // The frame around it inside the screen, and one scale more would not be.
    within(5s, [&] { return (inner = client()).x - frame[0] >= 0 && inner.y - frame[2] >= 0; });
    EXPECT_GE(inner.x - frame[0], 0);
    EXPECT_GE(inner.y - frame[2], 0);
    EXPECT_LE(inner.x + inner.width + frame[1], fit.width);
    EXPECT_LE(inner.y + inner.height + frame[3], fit.height);
    EXPECT_TRUE(640 * (fit.scale + 1) + frame[0] + frame[1] > fit.width ||
                480 * (fit.scale + 1) + frame[2] + frame[3] > fit.height);
    // Never shown larger first: the frame was asked for before the window
    // was mapped.
    EXPECT_LE(frames.widest(), fit.width);
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopWindowFit,
                         ::testing::Values(FitCase{"1280x1024x24", 1280, 1024, 1},
                                           FitCase{"1400x1100x24", 1400, 1100, 2}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             return "Screen" + std::to_string(info.param.width);
                         });

// The entry names the class (StartupWMClass) and the class is the entry's
// own name, as a Wayland app_id is: both fields of WM_CLASS say it.
TEST_F(DesktopWindow, ItsClassIsTheDesktopEntrysName) {
    ASSERT_NO_FATAL_FAILURE(open_desktop("1024x768x24"));
    fs::path entry = fs::path(ROAMER_SOURCE_DIR) / "packaging" / "io.github.roamer.Roamer.desktop";
    std::string text = file_text(entry);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, std::regex("\nStartupWMClass=([^\n]*)\n"))) << text;
    std::string wm_class = found[1];
    EXPECT_EQ(wm_class, entry.stem().string());
    start();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(property("WM_CLASS"),
              "WM_CLASS(STRING) = \"" + wm_class + "\", \"" + wm_class + "\"\n");
}

// Started again while its session runs, the machine still refuses with its
// one line and exit code 2, and the window the user has comes to the front
// with the focus, taken back from another program's window.
TEST_F(DesktopWindow, ASecondStartRaisesTheFirstWindowAndIsRefused) {
    ASSERT_NO_FATAL_FAILURE(open_desktop("1024x768x24"));
    start();
    ASSERT_NE(window, 0u);
    desktop::PlainWindow other(*display);
    ASSERT_NE(other.id(), 0u);
    // Asked again until it has it: a request made before the manager has
    // taken the new window in is lost.
    ASSERT_TRUE(within(10s, [&] {
        desktop::xdotool(*display, "windowactivate " + std::to_string(other.id()));
        return desktop::active_window(*display) == other.id();
    })) << "the other window did not take the focus";

    fs::path again = machine.root() / "again";
    second = desktop::start_in_window(*display, machine_file(again), "COMMAND.COM", {}, c);
    EXPECT_EQ(desktop::wait_exit(second, 20s), std::optional<int>(2));
    second = -1;
    std::string said = file_text(again / "window.log");
    EXPECT_EQ(said, "Another session of this machine is running (drive C: is " +
                        fs::canonical(c).string() + ")\n");
    EXPECT_TRUE(within(10s, [&] { return desktop::active_window(*display) == window; }))
        << "the active window is " << desktop::active_window(*display) << ", not " << window;
    EXPECT_FALSE(desktop::wait_exit(pid, 0ms)) << "the first session ended";
}

} // namespace

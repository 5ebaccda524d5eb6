// A DOS program with the console in a terminal and no display: its picture
// shows nowhere, the terminal's keys reach it, and its lines are written to
// the terminal when it ends, so the terminal reads as it would after a DOS
// program on a screen.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/scenario.h"
#include "tests/support/scenario_desktop.h"

namespace {

namespace fs = std::filesystem;

std::string shell_word(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class TmuxDos : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::system("command -v tmux > /dev/null && command -v dosbox > /dev/null") != 0)
            GTEST_SKIP() << "tmux or dosbox is not installed";
        socket_ = (m_.root() / "tmux.sock").string();
        fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / "TEXTKEYS.COM",
                      m_.drive('C') / "TEXTKEYS.COM");
    }
    void TearDown() override {
        if (!socket_.empty()) tmux("kill-server");
    }
    int tmux(const std::string& arguments, std::string* out = nullptr) {
        std::string command = "tmux -S " + shell_word(socket_) + " " + arguments + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            if (out) out->append(buffer, got);
        int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string pane() {
        std::string text;
        tmux("capture-pane -p -t dos", &text);
        return text;
    }
    // Waits for the pane to hold text; false at the deadline.
    bool pane_holds(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pane().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // Waits for a DOSBox of the machine file to run.
    static bool dosbox_of(const fs::path& machine) {
        std::string wanted = "ROAMER_MACHINE=" + machine.string() + '\0';
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& entry : fs::directory_iterator("/proc")) {
                std::ifstream name(entry.path() / "comm"), env(entry.path() / "environ");
                std::string comm;
                std::getline(name, comm);
                std::string text{std::istreambuf_iterator<char>(env),
                                 std::istreambuf_iterator<char>()};
                if (comm == "dosbox" && text.find(wanted) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    scenario::Machine m_;
    std::string socket_;
};

// With a display, the program shows in a window opened for its run, which
// takes the keys and closes after it; its lines follow in the terminal.
TEST_F(TmuxDos, WithADisplayItShowsInAWindowOfItsRun) {
    if (!desktop::missing_tool().empty()) GTEST_SKIP() << desktop::missing_tool() << " is missing";
    desktop::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    fs::path machine = m_.write("terminal.ini", "[drives]\nC = " + m_.drive('C').string() +
                                                    "\n[video]\nbackend = window\nscale = 1\n"
                                                    "console = terminal\n");
    std::string program = (fs::path(ROAMER_DIR) / "COMMAND.COM").string();
    std::string command = "env -u ROAMER_SESSION DISPLAY=" + display.name() +
                          " ROAMER_MACHINE=" + shell_word(machine.string()) + " " +
                          shell_word(program) + " /C textkeys; exec sleep 600";
    ASSERT_EQ(tmux("new-session -d -s dos -x 80 -y 25 -c " + shell_word(m_.drive('C').string()) +
                   " " + shell_word(command)),
              0);
    std::string window = desktop::wait_window_named(display, "ROAMER");
    ASSERT_FALSE(window.empty());
    // Its keys go to the program once its picture shows: FIRST LINE's ink,
    // far more than the blinking cursor's 16 pixels of our blank screen.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto inked = [&] {
        scenario::Snap grabbed = desktop::grab(display, window);
        int ink = 0;
        for (std::uint8_t pixel : grabbed.pixels) ink += grabbed.palette[pixel] != 0;
        return ink > 200;
    };
    while (!inked() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    desktop::xdotool(display, "windowfocus --sync " + window + " key --delay 100 a Escape");
    ASSERT_TRUE(pane_holds("K 1B 01")) << pane();
    EXPECT_NE(pane().find("FIRST LINE\nRED ON BLUE\nK 61 1E\nK 1B 01"), std::string::npos)
        << pane();
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!desktop::roamer_windows(display).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(desktop::roamer_windows(display), "") << "the run's window stayed";
}

TEST_F(TmuxDos, WithoutADisplayTheTerminalsKeysReachItAndItsLinesFollow) {
    fs::path machine = m_.write("terminal.ini", "[drives]\nC = " + m_.drive('C').string() +
                                                    "\n[video]\nbackend = window\n"
                                                    "console = terminal\n");
    fs::path ended = m_.root() / "ended";
    std::string program = (fs::path(ROAMER_DIR) / "COMMAND.COM").string();
    std::string command = "env -u ROAMER_SESSION -u DISPLAY -u WAYLAND_DISPLAY ROAMER_MACHINE=" +
                          shell_word(machine.string()) + " " + shell_word(program) +
                          " /C textkeys; touch " + shell_word(ended.string()) + "; exec sleep 600";
    ASSERT_EQ(tmux("new-session -d -s dos -x 80 -y 25 -c " + shell_word(m_.drive('C').string()) +
                   " " + shell_word(command)),
              0);
    // Typed once DOSBox runs (the terminal is raw from just before); DOSBox
    // keeps the keys in its keyboard buffer until the program reads them.
    ASSERT_TRUE(dosbox_of(machine)) << pane();
    tmux("send-keys -t dos a");
    tmux("send-keys -t dos Escape");
    ASSERT_TRUE(pane_holds("K 1B 01")) << pane();
    EXPECT_NE(pane().find("FIRST LINE\nRED ON BLUE\nK 61 1E\nK 1B 01"), std::string::npos)
        << pane();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(ended) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(ended));
}

} // namespace

// F9: the command processor between two graphics sessions, what it leaves
// behind for the browser, and the banner it starts under.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;
namespace fs = std::filesystem;

TEST(DosShell, TheDriveAndDirectoryLeftThereComeBack) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    fs::create_directories(m.drive('c') / "SUB");
    fs::path d = m.map_drive('D');
    fs::create_directories(d / "WORK");
    m.write(d / "WORK" / "w.txt", "");
    std::string before = m.read(m.drive('c') / "roamer.cfg");
    // h changes the hidden flag in memory: a settings write would show it.
    // After EXIT, an error on D: goes back to D:, the drive the command
    // processor ended on, not to C:, where the program started.
    m.keys("h F9 \"cd sub\" Enter \"d:\" Enter \"cd work\" Enter \"exit\" Enter snap back.png "
           "eject D r a snap again.png insert D r snap last.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    scenario::Snap back = m.snap("back.png");
    EXPECT_EQ(title_is(back, "D:\\WORK"), "");
    EXPECT_EQ(text_at(back, cell_x(0), cell_y(0), ".", text, bar), "");
    EXPECT_EQ(text_at(back, cell_x(2), cell_y(2), "w.txt", bar, 0), "");
    EXPECT_EQ(text_at(m.snap("again.png"), 224, 160, "Unable to access drive D", text, bar), "");
    EXPECT_EQ(title_is(m.snap("last.png"), "D:\\WORK"), "");
    EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), before);
    std::string trace = m.trace();
    EXPECT_TRUE(contains(trace, "ROAMERC.EXE closegraph\nROAMERC.EXE system cls\n")) << trace;
    EXPECT_TRUE(contains(trace, "ROAMERC.EXE system \n")) << trace;
}

bool on_path(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string output_of(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The banner on an 80-column terminal: tmux renders what the program wrote.
TEST(DosShell, TheBannerFillsRowOneOfATerminal) {
    if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
    scenario::Machine m;
    ready_machine(m, text, bar);
    m.keys("");
    start(m); // writes the machine file
    m.keys("F9");
    fs::path done = m.root() / "done";
    std::string socket = "roamer-h10-" + std::to_string(::getpid());
    std::string program = (m.drive('c') / "ROAMER" / "ROAMERC.EXE").string();
    std::string inner =
        "cd " + m.drive('c').string() +
        " && env -u ROAMER_SESSION ROAMER_MACHINE=" + (m.root() / "machine.ini").string() + " " +
        program + " -NOBATCH -NOBRIXOLAN 2>/dev/null; touch " + done.string() + "; sleep 60";
    std::string tmux = "tmux -L " + socket + " -f /dev/null ";
    ASSERT_EQ(std::system((tmux + "new-session -d -x 80 -y 25 '" + inner + "'").c_str()), 0);
    for (int i = 0; i < 100 && !fs::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string plain = first_line(output_of(tmux + "capture-pane -p -t 0"));
    std::string coloured = first_line(output_of(tmux + "capture-pane -p -e -t 0"));
    std::system((tmux + "kill-server").c_str());
    ASSERT_TRUE(fs::exists(done));
    // Columns 1-4 and 77-80 in UTF-8: full block, dark, medium, light shade.
    const std::string blocks_in = "\u2588\u2593\u2592\u2591",
                      blocks_out = "\u2591\u2592\u2593\u2588";
    ASSERT_EQ(plain.substr(0, blocks_in.size()), blocks_in) << plain;
    // Each block is three bytes: column c starts at byte 12 + (c - 5).
    EXPECT_EQ(plain.substr(12, 16), std::string(16, ' ')) << plain;
    EXPECT_EQ(plain.substr(12 + 16, 37), "Type EXIT [enter] to return to ROAMER") << plain;
    ASSERT_GE(plain.size(), blocks_out.size());
    EXPECT_EQ(plain.substr(plain.size() - blocks_out.size()), blocks_out) << plain;
    // Black on light grey from the first column.
    std::string head = coloured.substr(0, coloured.find("\u2588"));
    EXPECT_TRUE(contains(head, "47m") && contains(head, "30m")) << coloured;
}

} // namespace

// The quit question and the farewell, run headless and on a terminal.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;

// The question sits in the status bar's right end, in the text colour.
constexpr int question_x = 535, question_y = 335;

std::string launcher_with(const char* switch_word) {
    return std::string("@echo off\r\nif exist c:\\rmrstart.bat del c:\\rmrstart.bat\r\n") +
           "C:\\ROAMER\\ROAMERC -NOBATCH " + switch_word +
           "\r\nif exist c:\\rmrstart.bat c:\\rmrstart\r\n";
}

// ROAMER in C:\ROAMER, colours 12 on 1, listing C:\ (ROAMER, then the
// files command.com, roamer.bat and roamer.cfg).
void ready(scenario::Machine& m) {
    ready_machine(m, 12, 1, 0);
    m.write(m.drive('c') / "roamer.bat", launcher_with("-NOBRIXOLAN"));
}

TEST(QuitQuestion, YesAnswersEndWithTheFarewell) {
    for (const char* yes : {"y", "Y", "Enter", "Shift+F6"}) {
        scenario::Machine m;
        ready(m);
        m.keys(std::string("F5 Esc x Down ") + yes);
        scenario::Result r = start(m);
        EXPECT_EQ(r.exit_code, 0) << yes << r.err;
        // Text colour 12 -> 13 by F5: the quit writes the colours.
        EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"),
                  settings_bytes(13, 1, 0, "*.*  ", 0, "C:\\ROAMER"))
            << yes;
        EXPECT_EQ(m.read(m.drive('c') / "roamer.bat"), launcher_with("-DOBRIXOLAN")) << yes;
        EXPECT_TRUE(contains(r.out, " Directory of C:\\\n")) << yes << r.out;
        // Off a terminal the banner's parts follow each other plainly: the
        // grey bar of 79 spaces (column 80 stays black), then the shades.
        EXPECT_TRUE(contains(r.out, "\n Time: 09:05.\n Date: 03-07-1996.\n\n" +
                                        std::string(79, ' ') + "\u2588\u2593\u2592\u2591"))
            << yes;
        std::string trace = m.trace();
        EXPECT_LT(trace.find("closegraph"), trace.find("system cls")) << yes;
        EXPECT_LT(trace.find("system cls"), trace.find("system \"dir /w\"")) << yes;
    }
}

TEST(QuitQuestion, NoAnswersWipeTheQuestionAlone) {
    for (const char* no : {"n", "N", "Esc"}) {
        scenario::Machine m;
        ready(m);
        const std::string settings_before = m.read(m.drive('c') / "roamer.cfg");
        // x and the extended Down (0, 80) are no answers: the question stays.
        m.keys(std::string("Esc x Down snap asked.png ") + no +
               " snap after.png Down snap moved.png");
        scenario::Result r = start(m);
        EXPECT_EQ(r.exit_code, key_script_ended) << no << r.err;

        scenario::Snap asked = m.snap("asked.png");
        EXPECT_EQ(text_at(asked, question_x, question_y, "Quit Yes/No?", 12, 1), "") << no;
        scenario::Snap after = m.snap("after.png");
        EXPECT_TRUE(filled(after, 535, 332, 634, 342, 1)) << no;
        // The status line left of it and the highlight on the first entry
        // stay; "F9 Esc" ends the 64 characters of the status line drawn from
        // x = 3, so it starts at character 58.
        EXPECT_EQ(text_at(after, 3 + 8 * 58, 335, "F9 Esc", 12, 1), "") << no;
        EXPECT_EQ(text_at(after, cell_x(0), cell_y(0), "ROAMER", 12, 1), "") << no;
        // The browser goes on: Down moves the highlight to command.com.
        EXPECT_EQ(text_at(m.snap("moved.png"), cell_x(1), cell_y(1), "command.com", 12, 1), "")
            << no;

        EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), settings_before) << no;
        EXPECT_EQ(m.read(m.drive('c') / "roamer.bat"), launcher_with("-NOBRIXOLAN")) << no;
        EXPECT_FALSE(contains(m.trace(), "closegraph")) << no;
    }
}

// ---- The farewell on a real terminal ----

bool on_path(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string shell_quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The pane's lines split into code points, so columns count characters.
std::vector<std::u32string> code_point_lines(const std::string& utf8) {
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char byte = static_cast<unsigned char>(utf8[i]);
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp == U'\n')
            lines.emplace_back();
        else
            lines.back() += cp;
    }
    return lines;
}

std::u32string as_u32(const std::string& ascii) {
    return std::u32string(ascii.begin(), ascii.end());
}

class TmuxFarewell : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!on_path("tmux")) GTEST_SKIP() << "tmux is not installed";
        socket_ = (m_.root() / "tmux.sock").string();
    }
    void TearDown() override {
        if (!socket_.empty()) tmux("kill-server");
    }
    int tmux(const std::string& arguments, std::string* out = nullptr) {
        std::string command = "tmux -S " + shell_quoted(socket_) + " " + arguments + " 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            if (out) out->append(buffer, got);
        int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits until the program in the pane has ended. The pane stays alive
    // after it: a dead pane's notice would scroll the screen by a row.
    bool wait_for_exit() {
        for (int tries = 0; tries < 600; ++tries) {
            if (fs::exists(ended_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::vector<std::u32string> farewell_in(const fs::path& host_cwd);
    scenario::Machine m_;
    std::string socket_;
    fs::path ended_ = m_.root() / "ended";
};

// The rows of the pane after ROAMER, started in host_cwd, quit with y.
std::vector<std::u32string> TmuxFarewell::farewell_in(const fs::path& host_cwd) {
    m_.keys("");
    m_.run("COMMAND.COM", {"/C", "ver"}); // writes the machine file
    m_.keys("Esc y");
    std::string program = (fs::path(ROAMER_DIR) / "ROAMERC.EXE").string();
    std::string machine = (m_.root() / "machine.ini").string();
    std::string command = "env -u ROAMER_SESSION ROAMER_MACHINE=" + shell_quoted(machine) + " " +
                          shell_quoted(program) + " -NOBATCH -NOBRIXOLAN; touch " +
                          shell_quoted(ended_.string()) + "; exec sleep 600";
    std::string session = "new-session -d -s farewell -x 80 -y 25 -c " +
                          shell_quoted(host_cwd.string()) + " " + shell_quoted(command);
    if (tmux(session) != 0) ADD_FAILURE() << "tmux did not start";
    if (!wait_for_exit()) ADD_FAILURE() << "ROAMER did not end in tmux";
    std::string pane;
    tmux("capture-pane -p -t farewell", &pane);
    return code_point_lines(pane);
}

std::size_t row_holding(const std::vector<std::u32string>& rows, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(as_u32(text)) != std::u32string::npos) return i;
    return rows.size();
}

TEST_F(TmuxFarewell, TheBannerTakesItsColumnsOnTheCursorRow) {
    ready(m_);
    std::vector<std::u32string> rows = farewell_in(m_.drive('c'));
    std::size_t date_row = row_holding(rows, " Date: 03-07-1996.");
    std::size_t banner_row = row_holding(rows, "Thanks for using ROAMER!");
    ASSERT_LT(banner_row, rows.size());
    ASSERT_GT(date_row, 0u);
    // The date line, then the empty line of its "\n\n", then the banner.
    EXPECT_EQ(banner_row, date_row + 2);
    EXPECT_EQ(rows[date_row - 1], as_u32(" Time: 09:05."));

    // Columns counted from 1: shades at 1-4, the thanks at 6-30, the label
    // at 65-74, shades at 77-79, column 80 blank.
    std::u32string banner = rows[banner_row];
    banner.resize(80, U' ');
    EXPECT_EQ(banner.substr(0, 5), U"\u2588\u2593\u2592\u2591 ");
    EXPECT_EQ(banner.substr(5, 25), as_u32(" Thanks for using ROAMER!"));
    EXPECT_EQ(banner.substr(30, 34), std::u32string(34, U' '));
    EXPECT_EQ(banner.substr(64, 10), as_u32("ROAMER 1.0"));
    EXPECT_EQ(banner.substr(74, 6), U"  \u2591\u2592\u2593 ");
}

TEST_F(TmuxFarewell, AfterAFullScreenTheBannerEndsTwoRowsAboveTheBottom) {
    ready(m_);
    // 200 files make 40 rows of the wide listing: more than a screen.
    fs::path lots = m_.drive('c') / "LOTS";
    for (int i = 0; i < 200; ++i) m_.write(lots / ("f" + std::to_string(i) + ".txt"), "x");
    std::vector<std::u32string> rows = farewell_in(lots);
    rows.resize(25);
    // Written on the bottom row (25), then scrolled up by the two newlines.
    EXPECT_EQ(row_holding(rows, "Thanks for using ROAMER!"), 22u);
    EXPECT_EQ(rows[20], as_u32(" Date: 03-07-1996."));
    EXPECT_TRUE(rows[23].empty() && rows[24].empty());
}

} // namespace

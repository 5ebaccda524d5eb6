// The e key: the filter strip, the choice it starts on, and what a new
// choice writes and lists.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;
namespace fs = std::filesystem;

constexpr int strip_left = 190, strip_top = 319, strip_right = 450, strip_bottom = 332;
const char* const choices[6] = {"exe", "com", "bat", "txt", "doc", "*.*"};

// A choice on its box (x - 4, 321)-(x + 26, 330) in `fill`; its three
// characters cover x to x + 23 and rows 322 to 329.
std::string choice_shown(const scenario::Snap& s, int choice, int fill) {
    int x = choice_x(choice);
    if (!filled(s, x - 4, 321, x - 1, 330, fill) || !filled(s, x + 24, 321, x + 26, 330, fill) ||
        !filled(s, x, 321, x + 23, 321, fill) || !filled(s, x, 330, x + 23, 330, fill))
        return std::string("box of ") + choices[choice] + " is not " + std::to_string(fill);
    return text_at(s, x, 322, choices[choice], text, fill);
}

std::string highlight_on(const scenario::Snap& s, int choice) {
    for (int i = 0; i < 6; ++i)
        if (std::string shown = choice_shown(s, i, i == choice ? 0 : bar); !shown.empty())
            return shown;
    return "";
}

// C:\WORK: a directory and one file of each kind.
fs::path work(scenario::Machine& m) {
    fs::path dir = m.drive('c') / "WORK";
    fs::create_directories(dir / "SUB");
    for (const char* name : {"go.exe", "notes.txt", "read.doc"}) m.write(dir / name, "");
    return dir;
}

scenario::Result run(scenario::Machine& m, const fs::path& dir, const std::string& keys) {
    m.keys(keys);
    return start(m, dir);
}

std::string settings_file(scenario::Machine& m) {
    return m.read(m.drive('c') / "roamer.cfg");
}

TEST(FilterStrip, InstallDefaultStartsOnAllFiles) {
    scenario::Machine m;
    ready_machine(m, text, bar); // "*.*  "
    fs::path dir = work(m);
    ASSERT_EQ(run(m, dir, "snap before.png e snap a.png Right snap b.png").exit_code,
              key_script_ended);
    scenario::Snap before = m.snap("before.png"), a = m.snap("a.png");
    for (int x = strip_left; x <= strip_right; ++x) {
        EXPECT_EQ(a.at(x, strip_top), 8) << x;
        EXPECT_EQ(a.at(x, strip_bottom), 8) << x;
    }
    EXPECT_TRUE(filled(a, strip_left + 1, 320, strip_right - 1, 320, bar));
    EXPECT_TRUE(filled(a, strip_left + 1, 331, strip_right - 1, 331, bar));
    EXPECT_TRUE(filled(a, strip_left + 1, 320, 203, 331, bar)); // exe's box starts at 204
    EXPECT_EQ(highlight_on(a, 5), "");
    EXPECT_EQ(same_outside(before, a, strip_left, strip_top, strip_right, strip_bottom), "");
    EXPECT_EQ(highlight_on(m.snap("b.png"), 5), ""); // Right on "*.*" does nothing
}

TEST(FilterStrip, StartsOnTheChoiceTheFilterHolds) {
    struct Case {
        const char* filter5;
        int start;
    } cases[] = {
        {"*.exe", 0},
        {"*.doc", 4},
        {"*.*xe", 5}, // "*.*" over an older "*.exe": the "*.*" choice
        {"*.xyz", 0}, // damaged: none matches, the first
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m, text, bar, 0, c.filter5);
        ASSERT_EQ(run(m, work(m), "e snap a.png Left Left snap b.png").exit_code, key_script_ended)
            << c.filter5;
        EXPECT_EQ(highlight_on(m.snap("a.png"), c.start), "") << c.filter5;
        EXPECT_EQ(highlight_on(m.snap("b.png"), c.start < 2 ? 0 : c.start - 2), "") << c.filter5;
    }
}

TEST(FilterStrip, ChoosingTxtWritesTheFilterAloneAndListsTxt) {
    scenario::Machine m;
    ready_machine(m, text, bar, 0, "*.exe");
    std::string before = settings_file(m);
    // F5 changes the text colour in memory only: the write leaves the file's colours.
    ASSERT_EQ(run(m, work(m), "F5 e Right Right Right Enter snap a.png").exit_code,
              key_script_ended);
    std::string after = settings_file(m);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 3), before.substr(0, 3));
    EXPECT_EQ(after.substr(3, 5), "*.txt");
    EXPECT_EQ(after.substr(8), before.substr(8));
    scenario::Snap a = m.snap("a.png");
    const int new_text = text + 1;
    EXPECT_EQ(text_at(a, cell_x(0), cell_y(0), ".", new_text, bar), "");
    EXPECT_EQ(text_at(a, cell_x(2), cell_y(2), "SUB", bar, 0), "");
    EXPECT_EQ(text_at(a, cell_x(3), cell_y(3), "notes.txt", bar, 0), "");
    EXPECT_TRUE(filled(a, cell_x(4) - 2, cell_y(4) - 2, cell_x(4) + 100, cell_y(4) + 8, 0));
}

TEST(FilterStrip, EnterOnTheCurrentChoiceEscAndEChangeNothing) {
    const char* closings[] = {"e Enter", "e Right Esc", "e Left e", "e Right E"};
    for (const char* keys : closings) {
        scenario::Machine m;
        ready_machine(m, text, bar, 0, "*.exe");
        std::string before = settings_file(m);
        // h sets the hidden flag in memory: a write would put 1 at offset 8.
        std::string script = std::string("h Down snap before.png ") + keys + " snap after.png";
        ASSERT_EQ(run(m, work(m), script).exit_code, key_script_ended) << keys;
        EXPECT_EQ(settings_file(m), before) << keys;
        EXPECT_EQ(same_picture(m.snap("before.png"), m.snap("after.png")), "") << keys;
    }
}

TEST(FilterStrip, ADamagedFilterIsReplacedEvenByExe) {
    scenario::Machine m;
    ready_machine(m, text, bar, 0, "*.xyz");
    ASSERT_EQ(run(m, work(m), "e Enter snap a.png").exit_code, key_script_ended);
    EXPECT_EQ(settings_file(m).substr(3, 5), "*.exe");
    EXPECT_EQ(text_at(m.snap("a.png"), cell_x(3), cell_y(3), "go.exe", bar, 0), "");
}

TEST(FilterStrip, AllFilesOverAnExtensionKeepsItsOldTail) {
    scenario::Machine m;
    ready_machine(m, text, bar, 0, "*.exe");
    ASSERT_EQ(run(m, work(m), "e Right Right Right Right Right Enter snap a.png").exit_code,
              key_script_ended);
    // "*.*" covers three of the five bytes; "xe" of "*.exe" stays.
    EXPECT_EQ(settings_file(m).substr(3, 5), "*.*xe");
    scenario::Snap a = m.snap("a.png");
    EXPECT_EQ(text_at(a, cell_x(3), cell_y(3), "go.exe", bar, 0), "");
    EXPECT_EQ(text_at(a, cell_x(5), cell_y(5), "read.doc", bar, 0), "");
}

TEST(FilterStrip, KeysTypedBehindTheClosingKeyReachTheBrowser) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    ASSERT_EQ(run(m, work(m), "Down e [ Esc Down ] snap a.png").exit_code, key_script_ended);
    // No flush after the strip: the Down behind Esc moves to slot 3.
    EXPECT_EQ(text_at(m.snap("a.png"), cell_x(2), cell_y(2), "SUB", text, bar), "");
}

} // namespace

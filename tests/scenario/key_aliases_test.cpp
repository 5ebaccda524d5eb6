// The main loop reads key bytes one at a time: a shifted letter sends its
// upper-case code and an extended key its scan code, and either acts as the
// key whose byte it shares.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;
namespace fs = std::filesystem;

// C:\MANY lists ".", "..", then f001 ... f150 (slots 3 to 152).
fs::path many(scenario::Machine& m) {
    fs::path dir = m.drive('c') / "MANY";
    fs::create_directories(dir);
    for (int i = 1; i <= 150; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        m.write(dir / name, "");
    }
    return dir;
}

// The name of slot s (first screen or later) in C:\MANY.
std::string name_of_slot(int slot) {
    if (slot == 1) return ".";
    if (slot == 2) return "..";
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", slot - 2);
    return name;
}

// The highlight on cell k of the screen, holding `name`.
std::string highlighted(const scenario::Snap& s, int k, const std::string& name) {
    int x = cell_x(k), y = cell_y(k);
    if (s.at(x - 2, y - 2) != bar || s.at(x + 100, y + 8) != bar) return "no bar at " + name;
    return text_at(s, x, y, name, text, bar);
}

TEST(KeyAliases, ShiftedLettersActAsTheScanCodesTheyShare) {
    struct Case {
        const char* what;
        const char* keys;
        int first, selected; // the screen's first slot and the highlighted slot
    } cases[] = {
        {"Shift+p is Down", "P P", 1, 3},
        {"Shift+h is Up", "Down Down H", 1, 2},
        // Right from slot 1 is slot 21, Left back again.
        {"Shift+m is Right", "M", 1, 21},
        {"Shift+k is Left", "M Down K", 1, 2},
        {"Shift+q is PgDn", "Q", 101, 101},
        {"Shift+i is PgUp", "Q I", 1, 1},
        // Not in the table: a redraw would have put the highlight back on slot 1.
        {"Shift+d, e, r and s do nothing", "Down Down D E R S", 1, 3},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m, text, bar);
        fs::path dir = many(m);
        m.keys(std::string(c.keys) + " snap a.png");
        ASSERT_EQ(start(m, dir).exit_code, key_script_ended) << c.what;
        int k = c.selected - c.first;
        EXPECT_EQ(highlighted(m.snap("a.png"), k, name_of_slot(c.selected)), "") << c.what;
    }
}

TEST(KeyAliases, ShiftCOpensTheDosShell) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    m.keys("C \"exit\" Enter snap a.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    std::string trace = m.trace();
    EXPECT_TRUE(contains(trace, "ROAMERC.EXE system cls\n")) << trace;
    EXPECT_TRUE(contains(trace, "ROAMERC.EXE system \n")) << trace;
}

TEST(KeyAliases, ExtendedKeysWhoseScanCodeIsAHandledLetter) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    fs::path dir = many(m);
    // Alt+F1 is (0, 104) 'h'; Ctrl+F7 (0, 100) 'd'; Ctrl+F8 (0, 101) 'e';
    // Ctrl+Left (0, 115) 's'. The saver ends on the Down behind it, which the
    // main loop then drops before its redraw.
    m.keys("Alt+F1 snap hidden.png Ctrl+F7 snap drives.png Esc Ctrl+F8 snap filters.png Esc "
           "Down Ctrl+Left Down snap saver.png");
    ASSERT_EQ(start(m, dir).exit_code, key_script_ended);
    // The underline of "H[idden]" in the text colour.
    EXPECT_TRUE(filled(m.snap("hidden.png"), 315, 343, 376, 343, text));
    // Each strip's border (colour 8) along its top edge, and C: highlighted.
    scenario::Snap drives = m.snap("drives.png");
    EXPECT_TRUE(filled(drives, 169, 319, 471, 319, 8));
    EXPECT_EQ(text_at(drives, letter_x(2), 322, "C", text, 0), "");
    scenario::Snap filters = m.snap("filters.png");
    EXPECT_TRUE(filled(filters, 190, 319, 450, 319, 8));
    EXPECT_EQ(text_at(filters, choice_x(5), 322, "*.*", text, 0), "");
    // Back on slot 1 after the saver's redraw, not on slot 3.
    EXPECT_EQ(highlighted(m.snap("saver.png"), 0, "."), "");
}

TEST(HiddenKey, ADamagedFlagBecomesOne) {
    scenario::Machine m;
    ready_machine(m, text, bar, 0, "*.*  ", 2);
    m.keys("snap before.png h snap after.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    // 2 is not 1: no underline at first, and 'h' makes it 1, not 0.
    EXPECT_TRUE(filled(m.snap("before.png"), 315, 343, 376, 343, bar));
    EXPECT_TRUE(filled(m.snap("after.png"), 315, 343, 376, 343, text));
}

} // namespace

// A drive that is not ready: the Abort/Retry/Fail box over the browser, its
// keys, and the way back to a drive that works.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;
namespace fs = std::filesystem;

// From D: (drive 3) three Lefts reach A: in the drive strip.
constexpr const char* choose_a = "d Left Left Left Enter ";

// The settings on C:, a removable A: with one file, and D: to start on.
struct DiskMachine {
    scenario::Machine m;
    fs::path d;
    DiskMachine() {
        ready_machine(m, text, bar);
        m.write(m.map_drive('A', true) / "floppy.txt", "");
        d = m.map_drive('D');
        m.write(d / "dfile.txt", "");
    }
    int run(const std::string& keys) {
        m.keys(keys);
        return start(m, d).exit_code;
    }
};

std::string box_shown(const scenario::Snap& s, char drive, char settings_drive) {
    const int bevel[5] = {8, 7, 15, 7, 8};
    for (int i = 0; i < 5; ++i) {
        if (s.at(185 - i, 170) != bevel[i]) return "left bevel " + std::to_string(i);
        if (s.at(300, 201 + i) != bevel[i]) return "bottom bevel " + std::to_string(i);
    }
    if (!filled(s, 186, 146, 454, 159, bar)) return "box not filled above the text";
    if (!filled(s, 186, 190, 454, 200, bar)) return "box not filled below the text";
    std::string first =
        text_at(s, 224, 160, std::string("Unable to access drive ") + drive, text, bar);
    if (!first.empty()) return first;
    return text_at(s, 220, 180, std::string("Abort - Retry - Fail to ") + settings_drive, text,
                   bar);
}

TEST(DiskErrorBox, ItsTextsOverTheBrowserThenRetryListsTheInsertedDrive) {
    DiskMachine dm;
    std::string keys = std::string("eject A ") + choose_a +
                       "snap box.png A R F Space snap still.png insert A r snap listed.png";
    ASSERT_EQ(dm.run(keys), key_script_ended);
    scenario::Snap box = dm.m.snap("box.png");
    EXPECT_EQ(box_shown(box, 'A', 'C'), "");
    // The browser behind it: the title keeps the last directory it read, and
    // the listing is still D:'s.
    EXPECT_EQ(title_is(box, "D:\\"), "");
    EXPECT_EQ(text_at(box, cell_x(0), cell_y(0), "dfile.txt", text, bar), "");
    // Shifted letters and other keys leave the box waiting.
    EXPECT_EQ(same_picture(box, dm.m.snap("still.png")), "");
    scenario::Snap listed = dm.m.snap("listed.png");
    EXPECT_EQ(title_is(listed, "A:\\"), "");
    EXPECT_EQ(text_at(listed, cell_x(0), cell_y(0), "floppy.txt", text, bar), "");
    EXPECT_TRUE(filled(listed, 186, 146, 454, 159, 0)); // no box
}

TEST(DiskErrorBox, AbortGoesBackAndFailGoesToTheSettingsDrive) {
    struct Case {
        const char* key;
        const char* title;
        const char* first;
    } cases[] = {{"a", "D:\\", "dfile.txt"}, {"f", "C:\\", "ROAMER"}};
    for (const Case& c : cases) {
        DiskMachine dm;
        // After Fail too the selected drive is the return drive again: a
        // new error on C: names D:.
        std::string keys = std::string("eject A ") + choose_a + c.key +
                           " snap after.png eject C r snap next.png insert C r";
        ASSERT_EQ(dm.run(keys), key_script_ended) << c.key;
        scenario::Snap after = dm.m.snap("after.png");
        EXPECT_EQ(title_is(after, c.title), "") << c.key;
        EXPECT_EQ(text_at(after, cell_x(0), cell_y(0), c.first, text, bar), "") << c.key;
        if (c.key[0] == 'f') {
            EXPECT_EQ(box_shown(dm.m.snap("next.png"), 'D', 'C'), "");
        }
    }
}

TEST(DiskErrorBox, AReturnDriveThatIsNotReadyShowsTheBoxAgain) {
    DiskMachine dm;
    std::string keys =
        std::string("eject A ") + choose_a + "eject D a snap again.png f snap after.png";
    ASSERT_EQ(dm.run(keys), key_script_ended);
    EXPECT_EQ(box_shown(dm.m.snap("again.png"), 'D', 'C'), "");
    scenario::Snap after = dm.m.snap("after.png");
    EXPECT_EQ(title_is(after, "C:\\"), "");
    EXPECT_EQ(text_at(after, cell_x(0), cell_y(0), "ROAMER", text, bar), "");
}

TEST(DiskErrorBox, TheDefaultMachinesAbsentFloppyShowsTheBox) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    m.map_drive('A', true, false); // removable, its folder absent: not ready
    m.keys("d Left Left Enter snap box.png a snap after.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    EXPECT_EQ(box_shown(m.snap("box.png"), 'A', 'C'), "");
    EXPECT_EQ(title_is(m.snap("after.png"), "C:\\"), "");
    EXPECT_TRUE(contains(m.trace(), "critical-error A"));
}

TEST(DiskErrorBox, AnAbortWhileTheViewerOpensAFileReturnsToTheDriveBefore) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    m.write(m.map_drive('A', true) / "notes.txt", "one line\n");
    // C: lists A:, whose diskette is then taken out; Enter opens notes.txt.
    // Abort fails the open, the viewer returns, and the rebuild's probe meets
    // the drive again: the box once more, where r now acts as the Abort.
    m.keys("d Left Left Enter snap listed.png eject A Enter snap box.png a snap again.png r "
           "snap after.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    EXPECT_EQ(text_at(m.snap("listed.png"), cell_x(0), cell_y(0), "notes.txt", text, bar), "");
    EXPECT_EQ(box_shown(m.snap("box.png"), 'A', 'C'), "");
    EXPECT_EQ(box_shown(m.snap("again.png"), 'A', 'C'), "");
    scenario::Snap after = m.snap("after.png");
    EXPECT_EQ(title_is(after, "C:\\"), "");
    EXPECT_EQ(text_at(after, cell_x(0), cell_y(0), "ROAMER", text, bar), "");
}

TEST(DiskErrorBox, AnAbortBeforeALaunchWritesNoRestartBatch) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    m.write(m.map_drive('A', true) / "go.exe", "");
    m.keys("d Left Left Enter eject A Enter snap box.png a snap after.png");
    // Still running when the script ends: the launch was abandoned.
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    EXPECT_EQ(box_shown(m.snap("box.png"), 'A', 'C'), "");
    EXPECT_EQ(title_is(m.snap("after.png"), "C:\\"), "");
    EXPECT_FALSE(fs::exists(m.drive('c') / "rmrstart.bat"));
    EXPECT_FALSE(contains(m.trace(), "closegraph"));
}

} // namespace

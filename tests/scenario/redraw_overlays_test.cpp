// What full redraws draw over the browser: the help box in the colours of the
// moment, and the disk-error box, whose redraw runs in the middle of another
// operation, keeps that operation's entry and drive and flips the pages; and
// the screen with nothing listed.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;
namespace fs = std::filesystem;

TEST(HelpBox, TakesTheColoursTheKeysHaveSet) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    // F5 makes the text colour 15, F6 the bar colour 2; F7 the background 1.
    m.keys("F5 F6 F7 F1 snap a.png");
    ASSERT_EQ(start(m).exit_code, key_script_ended);
    scenario::Snap s = m.snap("a.png");
    EXPECT_TRUE(filled(s, 61, 71, 579, 79, 2));
    EXPECT_EQ(text_at(s, 72, 80, "Help ROAMER [1/2].", 15, 2), "");
    EXPECT_EQ(s.at(300, 300), 1); // colour 0 of the list area shows the background
}

TEST(DiskErrorRedraw, RetryGoesOnWithTheEntryTheUserChose) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    fs::path a = m.map_drive('A', true);
    m.write(a / "one.exe", "");
    m.write(a / "two.exe", "");
    // A:\ lists one.exe and two.exe; Down chooses two.exe, and the launch
    // meets the drive taken out: the box, then Retry once it is back.
    m.keys("d Left Left Enter Down eject A Enter snap box.png insert A r");
    ASSERT_EQ(start(m).exit_code, 0);
    scenario::Snap box = m.snap("box.png");
    // Under the box the highlight is drawn on the first cell, as in every
    // redraw, while the launch still holds slot 2.
    EXPECT_EQ(text_at(box, cell_x(0), cell_y(0), "one.exe", text, bar), "");
    EXPECT_EQ(text_at(box, cell_x(1), cell_y(1), "two.exe", bar, 0), "");
    EXPECT_EQ(text_at(box, 224, 160, "Unable to access drive A", text, bar), "");
    EXPECT_EQ(m.read(m.drive('c') / "rmrstart.bat"),
              "@echo off\r\ncall A:\\TWO.EXE\r\necho.\r\npause\r\nroamer\r\n");
    // Start-up 1, the drive change 0, the box 1: it took the hidden page.
    EXPECT_EQ(shown_pages(m.trace()), "101") << m.trace();
}

TEST(DiskErrorRedraw, TheFilterStripLeavesTheNamedDriveAlone) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    fs::path d = m.map_drive('D');
    m.write(d / "d.doc", "");
    // From "*.*" (choice 5) Left and Enter choose "doc" (choice 4), which
    // would name E: if the strip's cursor reached the box.
    m.keys("e Left Enter eject D r snap box.png insert D r");
    ASSERT_EQ(start(m, d).exit_code, key_script_ended);
    EXPECT_EQ(text_at(m.snap("box.png"), 224, 160, "Unable to access drive D", text, bar), "");
}

TEST(Screen, NothingListedLeavesTheEmptyHighlightBarAlone) {
    scenario::Machine m;
    ready_machine(m, text, bar);
    fs::path d = m.map_drive('D');
    m.keys("snap a.png Enter Down Right PgDn snap b.png");
    ASSERT_EQ(start(m, d).exit_code, key_script_ended);
    scenario::Snap s = m.snap("a.png");
    EXPECT_TRUE(filled(s, 10, 28, 112, 38, bar)); // the bar, with no name on it
    EXPECT_TRUE(filled(s, 5, 18, 634, 27, 0));
    EXPECT_TRUE(filled(s, 113, 18, 634, 331, 0));
    EXPECT_TRUE(filled(s, 5, 39, 112, 331, 0));
    EXPECT_EQ(title_is(s, "D:\\"), "");
    // Enter, the moves and paging do nothing: the same picture, no redraw.
    EXPECT_EQ(same_picture(s, m.snap("b.png")), "");
    EXPECT_EQ(shown_pages(m.trace()), "1");
}

} // namespace

// The d key: the drive strip drawn over the bottom of the list, its keys, and
// what closing it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/popup_scenario.h"

namespace {

using namespace popup_scenario;
namespace fs = std::filesystem;

constexpr int strip_left = 169, strip_top = 319, strip_right = 471, strip_bottom = 332;
constexpr int drive_c = 2, drive_e = 4; // lastdrive E: five drives, A to E

// The letter of a drive on its box: the box (x - 2, 321)-(x + 8, 329) in
// `fill`, the glyph in the text colour.
std::string letter_shown(const scenario::Snap& s, int drive, int fill) {
    int x = letter_x(drive);
    for (int y = 321; y <= 329; ++y)
        for (int px : {x - 2, x - 1, x + 8})
            if (s.at(px, y) != fill)
                return "box of drive " + std::to_string(drive) + " at (" + std::to_string(px) +
                       "," + std::to_string(y) + ") is " + std::to_string(s.at(px, y));
    if (!filled(s, x, 321, x + 7, 321, fill)) return "top row of the box";
    return text_at(s, x, 322, std::string(1, char('A' + drive)), text, fill);
}

scenario::Result run(scenario::Machine& m, const std::string& keys) {
    m.keys(keys);
    return start(m);
}

// C:\ with four files, so the highlight can stand on a later cell.
void ready(scenario::Machine& m) {
    ready_machine(m, text, bar);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) m.write(m.drive('c') / name, "");
}

TEST(DriveStrip, ItsPixelsWithTheCurrentDriveHighlighted) {
    scenario::Machine m;
    ready(m);
    ASSERT_EQ(run(m, "snap before.png d snap a.png").exit_code, key_script_ended);
    scenario::Snap before = m.snap("before.png"), a = m.snap("a.png");
    // Border in 8 all round, the bar colour inside where no letter box lies
    // (A's box starts at 178, Z's ends at 455 + 8 = 463).
    for (int x = strip_left; x <= strip_right; ++x) {
        EXPECT_EQ(a.at(x, strip_top), 8) << x;
        EXPECT_EQ(a.at(x, strip_bottom), 8) << x;
    }
    for (int y = strip_top; y <= strip_bottom; ++y) {
        EXPECT_EQ(a.at(strip_left, y), 8) << y;
        EXPECT_EQ(a.at(strip_right, y), 8) << y;
    }
    EXPECT_TRUE(filled(a, 170, 320, 470, 320, bar));
    EXPECT_TRUE(filled(a, 170, 330, 470, 331, bar));
    EXPECT_TRUE(filled(a, 170, 320, 177, 331, bar));
    EXPECT_TRUE(filled(a, 464, 320, 470, 331, bar));
    // All 26 letters, though only five drives exist; C: on the black box.
    for (int drive = 0; drive < 26; ++drive)
        EXPECT_EQ(letter_shown(a, drive, drive == drive_c ? 0 : bar), "") << drive;
    EXPECT_EQ(letter_x(25), 455);
    EXPECT_EQ(same_outside(before, a, strip_left, strip_top, strip_right, strip_bottom), "");
}

TEST(DriveStrip, HighlightMovesBetweenAAndTheLastDriveOnly) {
    scenario::Machine m;
    ready(m);
    std::string keys = "d Left Left Left snap a.png Right Right Right Right Right Right snap b.png "
                       "k snap c.png Esc d m snap d.png";
    ASSERT_EQ(run(m, keys).exit_code, key_script_ended);
    scenario::Snap a = m.snap("a.png");
    EXPECT_EQ(letter_shown(a, 0, 0), ""); // the third Left did nothing
    EXPECT_EQ(letter_shown(a, 1, bar), "");
    EXPECT_EQ(letter_shown(a, drive_c, bar), "");
    scenario::Snap b = m.snap("b.png");
    EXPECT_EQ(letter_shown(b, drive_e, 0), ""); // F is past the last drive
    EXPECT_EQ(letter_shown(b, drive_e - 1, bar), "");
    EXPECT_EQ(letter_shown(b, drive_e + 1, bar), "");
    EXPECT_EQ(letter_shown(m.snap("c.png"), drive_e - 1, 0), ""); // k is Left
    EXPECT_EQ(letter_shown(m.snap("d.png"), drive_c + 1, 0), ""); // m is Right
}

TEST(DriveStrip, ClosingWithoutAChangeLeavesTheScreenAsItWas) {
    struct Case {
        const char* what;
        const char* keys;
    } cases[] = {
        {"Esc after moving", "d Left Right Right Esc"},
        {"d", "d Right d"},
        {"Shift+d", "d Left D"},
        {"F10", "d Right F10"},
        {"Enter on the current drive", "d Left Right Enter"},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        ready(m);
        // The highlight on the second entry shows whether anything redrew.
        std::string keys = std::string("Down snap before.png ") + c.keys + " snap after.png";
        ASSERT_EQ(run(m, keys).exit_code, key_script_ended) << c.what;
        EXPECT_EQ(same_picture(m.snap("before.png"), m.snap("after.png")), "") << c.what;
    }
}

TEST(DriveStrip, KeysTypedBehindTheClosingKeyAreDropped) {
    scenario::Machine m;
    ready(m);
    ASSERT_EQ(run(m, "Down d [ Esc Down Down ] snap a.png").exit_code, key_script_ended);
    scenario::Snap a = m.snap("a.png");
    // C:\ lists ROAMER, a.txt, b.txt, c.txt: still on slot 2, not on 4.
    EXPECT_EQ(text_at(a, cell_x(1), cell_y(1), "a.txt", text, bar), "");
    EXPECT_EQ(text_at(a, cell_x(3), cell_y(3), "c.txt", bar, 0), "");
}

TEST(DriveStrip, EnterOnAnotherDriveListsItsCurrentDirectory) {
    scenario::Machine m;
    ready(m);
    fs::path d = m.map_drive('D');
    fs::create_directories(d / "DOCS");
    m.write(d / "notes.txt", "");
    ASSERT_EQ(run(m, "d Right Enter snap a.png").exit_code, key_script_ended);
    scenario::Snap a = m.snap("a.png");
    EXPECT_EQ(title_is(a, "D:\\"), "");
    EXPECT_EQ(text_at(a, cell_x(0), cell_y(0), "DOCS", text, bar), "");
    EXPECT_EQ(text_at(a, cell_x(1), cell_y(1), "notes.txt", bar, 0), "");
    EXPECT_TRUE(filled(a, 170, 320, 470, 331, 0)); // the strip is gone
}

TEST(DriveStrip, EnterOnALetterWithoutADriveRedrawsTheSameDrive) {
    scenario::Machine m;
    ready(m); // D: is not mapped
    ASSERT_EQ(run(m, "Down d Right Enter snap a.png").exit_code, key_script_ended);
    scenario::Snap a = m.snap("a.png");
    EXPECT_EQ(title_is(a, "C:\\"), "");
    // Back on the first entry: C:\ lists ROAMER, then a.txt.
    EXPECT_EQ(text_at(a, cell_x(0), cell_y(0), "ROAMER", text, bar), "");
    EXPECT_EQ(text_at(a, cell_x(1), cell_y(1), "a.txt", bar, 0), "");
}

} // namespace

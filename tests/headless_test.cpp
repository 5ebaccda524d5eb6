// The headless machine: when scripted keys enter the type-ahead buffer, the
// virtual clock that waits move, the directives, and the snap file.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/fault.h"
#include "platform/display/screen_shared.h"
#include "platform/display/text_cells.h"
#include "platform/dos_calls.h"
#include "platform/gfx.h"
#include "platform/gfx/view.h"
#include "platform/link/keyboard.h"
#include "platform/session/clock.h"
#include "platform/session/machine.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_config = machine::config;
        saved_state = machine::state;
        std::string pattern = (fs::temp_directory_path() / "roamer-headless-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        machine::config.headless = true;
        machine::config.keys = (dir / "script.keys").string();
        machine::config.snapdir = (dir / "snaps").string();
        machine::state = machine::State{};
        screen::initialise(screen::shared()); // an empty type-ahead buffer
        dos::bdos(12, 0, 0);                  // nothing left over from another test
    }
    void TearDown() override {
        if (gfx::graphics_on()) gfx::closegraph();
        dos::bdos(12, 0, 0);
        machine::config = saved_config;
        machine::state = saved_state;
        screen::initialise(screen::shared()); // no key, cell or Caps Lock left for later tests
        fs::remove_all(dir);
    }
    void script(const std::string& text) {
        std::ofstream(machine::config.keys) << text;
        headless::load_script();
    }
    // Graphics on, with the build's driver file on drive C:.
    void start_graphics() {
        machine::config.drives[2] = {true, false, ROAMER_DIR};
        machine::state.current_drive = 2;
        int driver = gfx::VGA, mode = gfx::VGAMED;
        gfx::initgraph(&driver, &mode, "C:\\");
        ASSERT_EQ(gfx::graphresult(), gfx::grOk);
    }
    machine::Config saved_config;
    machine::State saved_state;
    fs::path dir;
};

TEST_F(Headless, TypesEachKeyWhenDueAndWaitingPollsMoveTheClock) {
    script("a wait 500 b wait 250 c");
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'a');
    headless::poll(false); // b is due at 500: a poll that does not wait leaves it
    EXPECT_TRUE(keyboard::buffer_empty());
    EXPECT_EQ(machine::clock_now_ms(), 0);
    headless::poll(true);
    EXPECT_EQ(machine::clock_now_ms(), 500);
    EXPECT_EQ(dos::getch(), 'b');
    dos::delay(100); // 600: c is due at 500 + 250
    headless::poll(false);
    EXPECT_TRUE(keyboard::buffer_empty());
    dos::delay(200); // 800: past due, so the next poll types it
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'c');
    EXPECT_EQ(machine::state.last_done_ms, 800);
    EXPECT_EQ(machine::state.script_pos, 3u);
}

TEST_F(Headless, WaitsCountFromWhenTheItemBeforeWasDone) {
    script("a wait 100 b");
    dos::delay(1000); // the program starts late: a is done at 1000
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'a');
    headless::poll(true);
    EXPECT_EQ(machine::clock_now_ms(), 1100);
    EXPECT_EQ(dos::getch(), 'b');
}

TEST_F(Headless, TypesOnlyIntoAnEmptyBuffer) {
    script("a b");
    headless::poll(false);
    headless::poll(true); // a is still in the buffer: b must wait for it to be read
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_TRUE(keyboard::buffer_empty());
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'b');
}

TEST_F(Headless, AFlushDropsOnlyWhatIsInTheBuffer) {
    script("[ a b c ] d F1 x");
    headless::poll(false); // the group enters together
    EXPECT_EQ(dos::getch(), 'a');
    dos::bdos(12, 0, 0); // b and c go
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'd');
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 0); // F1: 0, then its scan code 59
    dos::bdos(12, 0, 0);        // drops the scan code, and only that
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'x');
}

TEST_F(Headless, RunsDirectivesOnceTheKeysBeforeAreRead) {
    script("a eject B b wait 50 insert b CapsLock c");
    headless::poll(false);
    EXPECT_FALSE(machine::state.not_ready[1]); // a is not read yet
    EXPECT_EQ(dos::getch(), 'a');
    headless::poll(false); // eject runs, then b enters
    EXPECT_TRUE(machine::state.not_ready[1]);
    EXPECT_EQ(dos::getch(), 'b');
    headless::poll(false); // insert is not due yet
    EXPECT_TRUE(machine::state.not_ready[1]);
    headless::poll(true);
    EXPECT_FALSE(machine::state.not_ready[1]);
    EXPECT_TRUE(keyboard::caps_lock());
    EXPECT_EQ(dos::getch(), 'C'); // Caps Lock on
}

// The browser's main loop calls kbhit in a loop of its own: a poll with
// nothing drawn and no delay since the last one waits for the key (the
// virtual clock moves to it), while one after a drawing or a delay returns
// at once, so work between polls is never held up until a key.
TEST_F(Headless, APollWithNothingDoneSinceTheLastWaitsAndOneAfterWorkDoesNot) {
    start_graphics();
    script("wait 500 a wait 500 b"); // a due at 500, b at 1000
    machine::take_activity();        // as after an earlier poll
    EXPECT_EQ(dos::kbhit(), 1);
    EXPECT_EQ(machine::clock_now_ms(), 500);
    EXPECT_EQ(dos::getch(), 'a');

    gfx::line(0, 0, 10, 10);
    EXPECT_EQ(dos::kbhit(), 0);
    EXPECT_EQ(machine::clock_now_ms(), 500);
    dos::delay(10);
    EXPECT_EQ(dos::kbhit(), 0);
    EXPECT_EQ(machine::clock_now_ms(), 510);
    EXPECT_EQ(dos::kbhit(), 1); // nothing since the last poll: it waits
    EXPECT_EQ(machine::clock_now_ms(), 1000);
}

TEST_F(Headless, EndsWithCode3WhenTheScriptHasNothingLeft) {
    script("a");
    headless::poll(false);
    headless::poll(false); // a is still unread: the script has not ended for this poll
    EXPECT_EQ(dos::getch(), 'a');
    EXPECT_EXIT(headless::poll(false), ::testing::ExitedWithCode(3), "^key script ended\n$");
}

TEST_F(Headless, StopsWithTheLineOfAMalformedScript) {
    std::ofstream(machine::config.keys) << "a\nb Wheel\n";
    EXPECT_EXIT(fault::stop_at_fault(headless::load_script), ::testing::ExitedWithCode(2),
                machine::config.keys + ":2: unknown key Wheel\n");
    // A token that would retitle the terminal is shown, not sent.
    std::ofstream(machine::config.keys) << "a \x1b]0;T\x07\n";
    EXPECT_EXIT(fault::stop_at_fault(headless::load_script), ::testing::ExitedWithCode(2),
                machine::config.keys + ":1: unknown key \\\\x1b]0;T\\\\x07\n");
}

TEST_F(Headless, SnapsTheTextCellsWhileGraphicsAreOff) {
    text_cells::write(screen::shared().text, "A", 0x1E);
    script("snap text.png a");
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'a');
    scenario::Snap snap = scenario::read_snap(dir / "snaps" / "text.png");
    ASSERT_EQ(snap.width, 640);
    // Cell (0, 0) in yellow on blue: its glyph's lit pixels 14, the rest 1;
    // no cursor is drawn in cell (0, 1), where the cursor stands (rows 12-13).
    int lit = 0, unlit = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) (snap.at(x, y) == 14 ? lit : unlit) += 1;
    EXPECT_GT(lit, 10);
    EXPECT_EQ(lit + unlit, 8 * 14);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(snap.at(x, 1), snap.at(x, 1) == 14 ? 14 : 1);
    EXPECT_EQ(snap.at(8 + 3, 13), 0);
}

TEST_F(Headless, SnapsThePageOnViewAsColourNumbers) {
    start_graphics();
    gfx::setbkcolor(1);
    gfx::setfillstyle(gfx::SOLID_FILL, 14);
    gfx::bar(10, 20, 19, 29);
    gfx::setactivepage(1);
    gfx::setfillstyle(gfx::SOLID_FILL, 12);
    gfx::bar(0, 0, 639, 349);
    script("snap first.png a");
    headless::poll(false);
    EXPECT_EQ(dos::getch(), 'a');

    scenario::Snap snap = scenario::read_snap(dir / "snaps" / "first.png");
    ASSERT_EQ(snap.width, 640);
    ASSERT_EQ(snap.height, 350);
    EXPECT_EQ(snap.palette, (std::vector<std::uint32_t>{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA,
                                                        0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF}));
    EXPECT_EQ(snap.at(0, 0), 1); // colour 0 shown as the background colour
    EXPECT_EQ(snap.at(639, 349), 1);
    EXPECT_EQ(snap.at(10, 20), 14);
    EXPECT_EQ(snap.at(19, 29), 14);
    EXPECT_EQ(snap.at(20, 29), 1);

    gfx::setvisualpage(1); // the page drawn on in the background is shown now
    headless::snap((dir / "second.png").string());
    EXPECT_EQ(scenario::read_snap(dir / "second.png").at(15, 25), 12);
}

} // namespace

// Text mode on the machine's screen, headless: what COMMAND.COM, PAUSE, the
// F9 shell and ROAMER's farewell leave in the 80x25 cells, read back from
// text-mode snaps.
#include <gtest/gtest.h>

#include "tests/scenario/browser_scenario.h"
#include "tests/support/scenario.h"
#include "tests/support/scenario_text.h"

namespace {

using namespace browser_scenario;
using text_snap::trimmed_row;

TEST(TextScreen, ABatchClearsTheScreenAndEchoesInColumnOne) {
    scenario::Machine m;
    m.write(m.drive('c') / "SHOW.BAT",
            "@echo off\r\necho before\r\ncls\r\necho one\r\necho two\r\n");
    m.keys("\"show\" Enter snap shown.png \"exit\" Enter");
    auto result = m.run("COMMAND.COM");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    scenario::Snap shown = m.snap("shown.png");
    // CLS put the cursor home: "one" on row 0, then the prompt after a blank line.
    EXPECT_EQ(trimmed_row(shown, 0), "one");
    EXPECT_EQ(trimmed_row(shown, 1), "two");
    EXPECT_EQ(trimmed_row(shown, 2), "");
    EXPECT_EQ(trimmed_row(shown, 3), "C:\\>");
    EXPECT_EQ(text_snap::screen(shown).find("before"), std::string::npos);
    // Plain output is light grey on black.
    EXPECT_EQ(text_snap::cell_colours(shown, 0, 0), 0x07);
}

// TYPE of a file holding a NUL: the NUL is a cell of its own, blank, and
// the text after it goes on beside it (on the cells and on standard output).
TEST(TextScreen, ANulByteIsABlankCell) {
    scenario::Machine m;
    m.write(m.drive('c') / "ZERO.TXT", std::string("nul\0end\r\n", 9));
    m.keys("\"cls\" Enter \"type zero.txt\" Enter snap zero.png \"exit\" Enter");
    auto result = m.run("COMMAND.COM");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    scenario::Snap zero = m.snap("zero.png");
    // CLS, then the empty line before the prompt.
    EXPECT_EQ(trimmed_row(zero, 1), "C:\\>type zero.txt");
    // Glyph 0 and the space are both blank: either reads back.
    std::string row = text_snap::row(zero, 2);
    EXPECT_TRUE(row.starts_with(std::string("nul\0end", 7)) || row.starts_with("nul end")) << row;
    // Standard output has the blank glyph as a terminal shows it.
    EXPECT_TRUE(contains(result.out, "\nnul end\n")) << result.out;
}

TEST(TextScreen, ThirtyLinesScrollTheFirstOnesAway) {
    scenario::Machine m;
    std::string batch = "@echo off\r\ncls\r\n";
    for (int i = 1; i <= 30; ++i) batch += "echo line " + std::to_string(i) + "\r\n";
    m.write(m.drive('c') / "MANY.BAT", batch);
    m.keys("\"many\" Enter snap many.png \"exit\" Enter");
    auto result = m.run("COMMAND.COM");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    scenario::Snap many = m.snap("many.png");
    // After CLS: 30 lines, the empty line before the prompt and the prompt
    // take 32 rows, so 7 scrolled off: line 8 on row 0, line 30 on row 22.
    EXPECT_EQ(trimmed_row(many, 0), "line 8");
    EXPECT_EQ(trimmed_row(many, 22), "line 30");
    EXPECT_EQ(trimmed_row(many, 23), "");
    EXPECT_EQ(trimmed_row(many, 24), "C:\\>");
}

TEST(TextScreen, PauseWaitsWithItsMessageOnTheScreen) {
    scenario::Machine m;
    m.write(m.drive('c') / "HOLD.BAT", "@echo off\r\ncls\r\necho ready\r\npause\r\necho done\r\n");
    m.keys("\"hold\" Enter snap waiting.png Space snap after.png \"exit\" Enter");
    auto result = m.run("COMMAND.COM");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    scenario::Snap waiting = m.snap("waiting.png");
    EXPECT_EQ(trimmed_row(waiting, 0), "ready");
    EXPECT_EQ(trimmed_row(waiting, 1), "Press any key to continue . . .");
    EXPECT_NE(text_snap::screen(m.snap("after.png")).find("done"), std::string::npos);
}

TEST(TextScreen, TheShellShowsItsBannerAndPrompt) {
    scenario::Machine m;
    ready_machine(m);
    m.keys("F9 snap shell.png \"exit\" Enter Esc y");
    auto result = start(m);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    scenario::Snap shell = m.snap("shell.png");
    std::string banner = text_snap::row(shell, 0);
    // Dark, medium and light shade inside the full blocks at both ends of
    // row 0; a full block in black is a cell all black, where the banner's
    // blanks are all light grey.
    EXPECT_EQ(banner.substr(1, 3), "\xB2\xB1\xB0");
    EXPECT_EQ(banner.substr(76, 3), "\xB0\xB1\xB2");
    EXPECT_EQ(text_snap::cell_colours(shell, 0, 0), 0x00);
    EXPECT_EQ(text_snap::cell_colours(shell, 0, 79), 0x00);
    EXPECT_EQ(text_snap::cell_colours(shell, 0, 5), 0x77);
    EXPECT_NE(banner.find("Type EXIT [enter] to return to ROAMER"), std::string::npos) << banner;
    // Black on light grey, as the banner is written.
    EXPECT_EQ(text_snap::cell_colours(shell, 0, 20), 0x70);
    EXPECT_NE(text_snap::screen(shell).find("C:\\>"), std::string::npos)
        << text_snap::screen(shell);
}

TEST(TextScreen, TheFarewellStaysForTheNextProgramToShow) {
    scenario::Machine m;
    ready_machine(m);
    m.keys("\"cd roamer\" Enter \"roamerc -nobatch -nobrixolan\" Enter Esc y snap farewell.png "
           "\"exit\" Enter");
    auto result = m.run("COMMAND.COM");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string shown = text_snap::screen(m.snap("farewell.png"));
    EXPECT_NE(shown.find("Thanks for using ROAMER!"), std::string::npos) << shown;
}

} // namespace

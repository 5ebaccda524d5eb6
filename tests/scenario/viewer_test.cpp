// The text viewer opened from the browser, run headless: its screen, paging
// over the line table, and the drawing page it hands back.
#include <gtest/gtest.h>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;

constexpr int text = 10, bar = 8; // the colours of ready_machine

// C:\DOCS lists ".", "..", then a.txt (slot 3) and b.txt (slot 4).
void ready_docs(scenario::Machine& m, const std::string& a,
                const std::string& b = "one\r\ntwo\r\n") {
    ready_machine(m);
    m.write(m.drive('c') / "DOCS" / "a.txt", a);
    m.write(m.drive('c') / "DOCS" / "b.txt", b);
}

scenario::Result run_in_docs(scenario::Machine& m, const std::string& keys) {
    m.keys(keys);
    return start(m, m.drive('c') / "DOCS");
}

// Whether screen row k holds nothing but the background.
bool row_blank(const scenario::Snap& s, int k) {
    return filled(s, 5, viewer_row_y(k), 634, viewer_row_y(k) + 7, 0);
}

TEST(Viewer, BarsFrameNameAndTheFirstScreen) {
    scenario::Machine m;
    ready_docs(m, numbered_lines(30));
    scenario::Result r = run_in_docs(m, "Down Down Enter snap view.png");
    ASSERT_EQ(r.exit_code, key_script_ended) << r.err;
    scenario::Snap s = m.snap("view.png");
    EXPECT_EQ(text_at(s, 11, 8, "VUVADORAZA", text, bar), "");
    EXPECT_EQ(text_at(s, 551, 8, "ROAMER 1.0", text, bar), "");
    // " PgUp PgDn Esc" from x = 3: its blank lies partly under the frame.
    EXPECT_EQ(text_at(s, 11, 335, "PgUp PgDn Esc", text, bar), "");
    // "A.TXT" has 5 characters: x = 320 - (9 * 5) / 2 = 298.
    EXPECT_EQ(text_at(s, 298, 8, "A.TXT", text, bar), "");
    // The bars inside the frame (x = 0 to 4 and 635 to 639 is frame).
    EXPECT_TRUE(filled(s, 5, 5, 634, 7, bar));
    EXPECT_TRUE(filled(s, 5, 332, 634, 334, bar));
    // The frame inside out: 8 at x = 4, 7 at 3, 15 at 2, 7 at 1, 8 at 0.
    const int frame[] = {8, 7, 15, 7, 8};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.at(4 - i, 100), frame[i]) << i;
    EXPECT_EQ(text_at(s, 10, viewer_row_y(0), "line 1", text, 0), "");
    EXPECT_EQ(text_at(s, 10, viewer_row_y(26), "line 27", text, 0), "");
    // The text area's left margin, x = 5 to 9, from y = 21 to 330.
    EXPECT_TRUE(filled(s, 5, 21, 9, 330, 0));
}

struct PagingCase {
    const char* what;
    int lines;
    const char* keys;
    int top_line; // slot shown in row 0, -1 when the screen is blank
    int viewer_draws;
};

TEST(Viewer, PagingOverTheLineTable) {
    const PagingCase cases[] = {
        // 26 lines: line_count 27, so no second screen.
        {"26 lines, PgDn", 26, "PgDn", 0, 1},
        {"first screen, PgUp", 30, "PgUp", 0, 1},
        // 27 lines: line_count 28; the second screen holds the blank slot 27
        // (and nothing past it).
        {"27 lines, PgDn", 27, "PgDn", -1, 2},
        {"30 lines, PgDn", 30, "PgDn", 27, 2},
        // 701 lines: line_count 700; the last screen starts at 675 = 25 * 27,
        // reached after 25 PgDn; two more do nothing.
        {"701 lines to the end", 701,
         "PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn "
         "PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn",
         675, 26},
        // I and Q are the scan codes of PgUp (73) and PgDn (81), either case.
        {"q Q i", 701, "q Q i", 27, 4},
        {"PgDn PgUp PgUp", 60, "PgDn PgUp PgUp", 0, 3},
    };
    for (const PagingCase& c : cases) {
        scenario::Machine m;
        ready_docs(m, numbered_lines(c.lines));
        scenario::Result r =
            run_in_docs(m, std::string("Down Down Enter ") + c.keys + " snap v.png");
        ASSERT_EQ(r.exit_code, key_script_ended) << c.what << r.err;
        scenario::Snap s = m.snap("v.png");
        if (c.top_line < 0) {
            for (int k = 0; k < 27; ++k) EXPECT_TRUE(row_blank(s, k)) << c.what << " row " << k;
        } else {
            std::string top = "line " + std::to_string(c.top_line + 1);
            EXPECT_EQ(text_at(s, 10, viewer_row_y(0), top, text, 0), "") << c.what;
        }
        // The browser's first redraw, then one per viewer screen.
        EXPECT_EQ(shown_pages(m.trace()).size(), 1u + c.viewer_draws) << c.what;
    }
}

// Keys that are in the buffer together ([ ]) are there while the page that
// the first of them asks for is drawn: the rest go with the drawing.
TEST(Viewer, KeysTypedWhileAPageIsDrawnAreDropped) {
    const PagingCase cases[] = {
        // The first PgDn shows lines 28 to 54; the other two would have gone
        // on to line 82.
        {"three PgDn at once", 120, "Enter [ PgDn PgDn PgDn ]", 27, 2},
        // The PgDn comes in while the first screen is drawn.
        {"PgDn with the Enter", 120, "[ Enter PgDn ]", 0, 1},
        {"one at a time", 120, "Enter PgDn PgDn PgDn", 81, 4},
    };
    for (const PagingCase& c : cases) {
        scenario::Machine m;
        ready_docs(m, numbered_lines(c.lines));
        scenario::Result r = run_in_docs(m, std::string("Down Down ") + c.keys + " snap v.png");
        ASSERT_EQ(r.exit_code, key_script_ended) << c.what << r.err;
        std::string top = "line " + std::to_string(c.top_line + 1);
        EXPECT_EQ(text_at(m.snap("v.png"), 10, viewer_row_y(0), top, text, 0), "") << c.what;
        EXPECT_EQ(shown_pages(m.trace()).size(), 1u + c.viewer_draws) << c.what;
    }
}

TEST(Viewer, TheLastScreenShowsSlotsUpToTheLineCount) {
    scenario::Machine m;
    ready_docs(m, numbered_lines(800));
    std::string keys = "Down Down Enter";
    for (int i = 0; i < 25; ++i) keys += " PgDn";
    scenario::Result r = run_in_docs(m, keys + " snap v.png");
    ASSERT_EQ(r.exit_code, key_script_ended) << r.err;
    scenario::Snap s = m.snap("v.png");
    // Slot 700 (the 701st line) in row 25; no slot 701 in row 26.
    EXPECT_EQ(text_at(s, 10, viewer_row_y(0), "line 676", text, 0), "");
    EXPECT_EQ(text_at(s, 10, viewer_row_y(25), "line 701", text, 0), "");
    EXPECT_TRUE(row_blank(s, 26));
}

TEST(Viewer, EscReturnsThePageThatIsNotShown) {
    struct Case {
        const char* before; // r redraws the browser once more: the viewer starts on page 1
        const char* pages;  // start, [r,] viewer x3, browser again
    } cases[] = {{"", "10101"}, {"r ", "101010"}};
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_docs(m, numbered_lines(60));
        scenario::Result r =
            run_in_docs(m, std::string(c.before) + "Down Down Enter PgDn PgUp Esc snap b.png");
        ASSERT_EQ(r.exit_code, key_script_ended) << c.before << r.err;
        EXPECT_EQ(shown_pages(m.trace()), c.pages) << c.before;
        // The browser again, rebuilt, the highlight on its first entry.
        scenario::Snap s = m.snap("b.png");
        EXPECT_EQ(text_at(s, cell_x(0), cell_y(0), ".", text, bar), "") << c.before;
        EXPECT_EQ(text_at(s, cell_x(2), cell_y(2), "a.txt", bar, 0), "") << c.before;
    }
}

TEST(Viewer, AShortFileAfterALongOne) {
    scenario::Machine m;
    ready_docs(m, numbered_lines(701));
    scenario::Result r = run_in_docs(m, "Down Down Enter Esc Down Down Down Enter snap b.png");
    ASSERT_EQ(r.exit_code, key_script_ended) << r.err;
    scenario::Snap s = m.snap("b.png");
    EXPECT_EQ(text_at(s, 298, 8, "B.TXT", text, bar), "");
    EXPECT_EQ(text_at(s, 10, viewer_row_y(0), "one", text, 0), "");
    EXPECT_EQ(text_at(s, 10, viewer_row_y(1), "two", text, 0), "");
    for (int k = 2; k < 27; ++k) EXPECT_TRUE(row_blank(s, k)) << "row " << k;
}

TEST(Viewer, AnEmptyFileShowsOneBlankScreen) {
    scenario::Machine m;
    ready_docs(m, "");
    scenario::Result r = run_in_docs(m, "Down Down Enter PgDn snap v.png");
    ASSERT_EQ(r.exit_code, key_script_ended) << r.err;
    scenario::Snap s = m.snap("v.png");
    EXPECT_EQ(text_at(s, 11, 8, "VUVADORAZA", text, bar), "");
    EXPECT_TRUE(filled(s, 5, 21, 634, 330, 0));
    EXPECT_EQ(shown_pages(m.trace()), "10");
}

} // namespace

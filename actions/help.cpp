/*
 * Paints the two help pages as fixed text in a bevelled box. Each page function first draws the
 * box, which also sets the text colour, then writes its table of lines at their own heights from
 * one left edge. Page 1 adds a last line through gprintf, which fills in its quote marks. The code
 * here waits for no key, so that is left to the caller.
 */
#include "actions/help.h"

#include <cstddef>

#include "browser/drawing.h"
#include "platform/gfx.h"

namespace {

struct HelpLine {
    int y;
    const char* text;
};

constexpr int help_text_x = 72;
constexpr int quote_mark = 34; // the screensaver line quotes its word through gprintf

constexpr HelpLine help_page_1[] = {
    {80, "Help ROAMER [1/2]."},
    {102, "Enter[1]    = Start a .EXE, .COM or .BAT file."},
    {114, "              Don't worry about memory."},
    {126, "              Both Doom and Windows run without any problem."},
    {138, "              (if you've got the required 4 Mb)."},
    {150, "Enter[2]    = View a .TXT or .DOC file (max. 700 lines)."},
    {162, "D[rive]     = Change to a different drive."},
    {174, "E[xtension] = Select the files with the given extension."},
    {186, "H[idden]    = Toggle hidden files on/off."},
    {198, "R           = Refresh screen."},
    {222, "F5-F7       = Select the colours."},
    {234, "F9          = Shell to DOS."},
    {246, "Escape      = Exit to DOS."},
    {268, "Press any key..."},
};
// Fits the gap the page 1 table leaves between y 198 and 222, keeping the 12-pixel step.
constexpr int screensaver_line_y = 210;
constexpr char screensaver_line[] = "S           = Just a little %cscreensaver%c.";

constexpr char credit_1[] = "Written by: the ROAMER for Linux developers";
constexpr char credit_2[] = "                       inside a DOS-like machine";
constexpr char credit_3[] = "                       for Linux hosts";
constexpr char credit_4[] = "Copy and share it freely...";
// sizeof counts the closing zero, hence the minus one. Changing a credit's length stops the build
// until its number here is changed too.
static_assert(sizeof credit_1 - 1 == 43 && sizeof credit_2 - 1 == 48);
static_assert(sizeof credit_3 - 1 == 38 && sizeof credit_4 - 1 == 27);

constexpr HelpLine help_page_2[] = {
    {80, "Help Roamer [2/2]."},
    {102, "Use the arrow keys to select a file or directory."},
    {114, "If you want to change to a higher directory select .. and"},
    {126, "press enter."},
    {138, "The subdirectory's are printed in uppercase."},
    {150, "If you want to perform file actions use the shell-option."},
    {174, "Optional: If you own QB.EXE you can start .BAS files."},
    {198, credit_1},
    {210, credit_2},
    {222, credit_3},
    {246, credit_4},
    {268, "Press any key..."},
};

void draw_help_box(int text_colour, int bar_colour) {
    gfx::setfillstyle(gfx::SOLID_FILL, bar_colour);
    gfx::bar(60, 70, 580, 282);
    bevel_frame(60, 70, 580, 282);
    // Set after the frame, so that the lines written next take this colour.
    gfx::setcolor(text_colour);
}

// The row count comes from the array's type, so a row can be added freely while its y stays inside
// the box, 70 to 282.
template <std::size_t n> void draw_help_lines(const HelpLine (&lines)[n]) {
    for (const HelpLine& line : lines) gfx::outtextxy(help_text_x, line.y, line.text);
}

} // namespace

void draw_help_page_1(int text_colour, int bar_colour) {
    draw_help_box(text_colour, bar_colour);
    draw_help_lines(help_page_1);
    gprintf(help_text_x, screensaver_line_y, screensaver_line, quote_mark, quote_mark);
}

void draw_help_page_2(int text_colour, int bar_colour) {
    draw_help_box(text_colour, bar_colour);
    draw_help_lines(help_page_2);
}

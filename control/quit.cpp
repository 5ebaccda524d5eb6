/*
 * Asks whether to quit and reads keys until one means yes or no. No paints the question over and
 * returns to the browser. Yes saves the settings and rewrites the launcher, returns to text mode,
 * lists the directory, prints time, date and a banner, and exits with code 0.
 */
#include "control/quit.h"

#include <cctype>

#include "control/keys.h"
#include "control/launcher.h"
#include "control/settings.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr char question[] = "Quit Yes/No?";
constexpr char thanks[] = " Thanks for using ROAMER!";
constexpr char banner_label[] = "ROAMER 1.0"; // columns 65 to 74
constexpr int banner_width = 79;              // column 80 stays black
constexpr int thanks_column = 6;
constexpr int label_gap = 34; // thanks ends at column 30, the label starts at 65
constexpr int right_shades_column = 77;

enum class Answer { yes, no, other };

Answer answer_of(int key) {
    switch (std::toupper(key)) {
    case 13:
    case 'Y': return Answer::yes;
    case 27:
    case 'N': return Answer::no;
    default: return Answer::other;
    }
}

void leave_graphics(int saved_attribute) {
    gfx::cleardevice();
    gfx::closegraph();
    dos::delay(200);
    dos::textattr(saved_attribute);
}

void print_time_and_date() {
    struct dos::time now;
    dos::gettime(&now);
    // The precision pads with a zero, so 7 minutes prints as 07; it is only a minimum, so a
    // four-digit year prints whole.
    dos::printf("\n Time: %-2.2d:%-2.2d.\n", now.ti_hour, now.ti_min);
    struct dos::date today;
    dos::getdate(&today);
    dos::printf(" Date: %-2.2d-%-2.2d-%-2.2d.\n\n", today.da_mon, today.da_day, today.da_year);
}

// A light-grey bar on the cursor's row, shaded at both ends.
void write_banner() {
    int row = dos::wherey();
    // clreol fills with the current background, so black must be set before it.
    dos::textbackground(0);
    dos::textcolor(0);
    dos::gotoxy(1, row);
    dos::clreol();
    dos::textbackground(7);
    dos::cprintf("%*s", banner_width, "");
    dos::gotoxy(1, row);
    dos::cprintf("%c%c%c%c", 219, 178, 177, 176);
    dos::gotoxy(thanks_column, row);
    dos::cprintf("%s%*s%s", thanks, label_gap, "", banner_label);
    dos::gotoxy(right_shades_column, row);
    dos::cprintf("%c%c%c", 176, 177, 178);
}

[[noreturn]] void farewell(int saved_attribute) {
    write_settings(1);
    // Quit mode puts the first-start switches in the launcher line, so the next run from it is a
    // first start.
    write_launcher_batch(launcher_quit);
    leave_graphics(saved_attribute);
    dos::system("cls");
    dos::system("dir /w");
    print_time_and_date();
    write_banner();
    dos::puts("\n");
    // The banner left black text on light grey, so the saved attribute is set a second time.
    dos::textattr(saved_attribute);
    dos::exit(0);
}

} // namespace

void quit_prompt(int text_colour, int bar_colour, int saved_attribute) {
    gfx::setcolor(text_colour);
    gfx::outtextxy(535, 335, question);
    flush_keys();
    for (;;) {
        Answer answer = answer_of(dos::getch());
        if (answer == Answer::yes) farewell(saved_attribute);
        if (answer == Answer::no) break;
    }
    gfx::setfillstyle(gfx::SOLID_FILL, bar_colour);
    // In the 8 by 8 font the twelve characters cover x 535 to 630 and y 335 to 342, all inside
    // this rectangle.
    gfx::bar(535, 332, 634, 342);
}

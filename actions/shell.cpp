#include "actions/shell.h"

#include <cstdint>

#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "browser/screen.h"
#include "control/graphics.h"
#include "control/settings.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr int banner_background = 7; // light grey
constexpr int banner_ink = 0;        // black
// Code page 437 blocks: full, dark, medium, light shade.
constexpr int full_block = 219, dark_shade = 178, medium_shade = 177, light_shade = 176;
constexpr char banner_text[] = "Type EXIT [enter] to return to ROAMER";

void leave_graphics() {
    gfx::cleardevice();
    gfx::closegraph();
    dos::delay(200);
    dos::textattr(saved_text_info.attribute);
}

// Row 1 as a light-grey bar, shading in from both ends, the text in the middle.
void write_banner() {
    dos::textbackground(banner_background);
    dos::clreol();
    dos::textcolor(banner_ink);
    dos::gotoxy(1, 1);
    dos::cprintf("%c%c%c%c", full_block, dark_shade, medium_shade, light_shade);
    dos::gotoxy(77, 1);
    dos::cprintf("%c%c%c%c", light_shade, medium_shade, dark_shade, full_block);
    dos::gotoxy(21, 1);
    dos::cprintf("%s", banner_text);
}

} // namespace

void shell_to_dos() {
    leave_graphics();
    dos::system("cls");
    write_banner();
    dos::textattr(saved_text_info.attribute);
    dos::system("");
    // The command processor's drive and directory are the session's: they stay.
    disk_error.return_drive = static_cast<std::int16_t>(dos::getdisk());
    start_graphics(settings.home_dir);
    build_catalogue();
    list_view.page = 1;
    redraw_browser();
}

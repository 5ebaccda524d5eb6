#include "browser/drive_selector.h"

#include <cstdint>

#include "browser/catalogue.h"
#include "browser/drawing.h"
#include "browser/popup_area.h"
#include "browser/screen.h"
#include "control/keys.h"
#include "control/settings.h"
#include "control/strip_choices.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr int strip_left = 169, strip_top = 319, strip_right = 471, strip_bottom = 332;
constexpr int letter_y = 322;
constexpr int box_top = 321, box_bottom = 329;

// After toupper: d, D and F10, whose scan code is 68.
constexpr int key_close = 'D';

int letter_x(int drive) {
    return 180 + 11 * drive;
}

void draw_letter(int drive) {
    gprintf(static_cast<std::int16_t>(letter_x(drive)), letter_y, "%c", drive_letters[drive]);
}

// The box behind a letter, then the letter again in the text colour.
void draw_letter_box(int drive, int fill) {
    int x = letter_x(drive);
    gfx::setfillstyle(gfx::SOLID_FILL, fill);
    gfx::bar(x - 2, box_top, x + 8, box_bottom);
    draw_letter(drive);
}

void draw_strip(int highlighted) {
    draw_strip_frame(strip_left, strip_top, strip_right, strip_bottom);
    for (int drive = 0; drive < 26; ++drive) draw_letter(drive);
    draw_letter_box(highlighted, strip_highlight_colour);
}

} // namespace

void select_drive() {
    disk_error.return_drive = static_cast<std::int16_t>(dos::getdisk());
    void* area = save_popup_area(strip_left, strip_top, strip_right, strip_bottom);
    std::int16_t drive_cursor = disk_error.return_drive;
    draw_strip(drive_cursor);
    flush_keys();
    bool chosen = choose_in_strip(drive_cursor, key_close, last_drive_index, draw_letter_box);
    flush_keys(); // keys typed behind the closing key do nothing
    // Freed before the rebuild: a disk error there abandons this operation.
    restore_popup_area(strip_left, strip_top, area);
    if (!chosen) return;
    disk_error.selected_drive = drive_cursor;
    if (dos::getdisk() == disk_error.selected_drive) return;
    dos::setdisk(disk_error.selected_drive);
    build_catalogue();
    redraw_browser();
}

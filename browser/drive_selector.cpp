#include "browser/drive_selector.h"

#include <cctype>
#include <cstdint>

#include "browser/catalogue.h"
#include "browser/popup_area.h"
#include "browser/screen.h"
#include "control/keys.h"
#include "control/settings.h"
#include "control/strip_choices.h"
#include "diskerror/disk_error.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr int strip_left = 169, strip_top = 319, strip_right = 471, strip_bottom = 332;
constexpr int letter_y = 322;
constexpr int box_top = 321, box_bottom = 329;
constexpr int highlight_colour = 0;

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
    draw_letter_box(highlighted, highlight_colour);
}

void move_highlight(std::int16_t& cursor, int step) {
    int left_alone = cursor;
    cursor = static_cast<std::int16_t>(cursor + step);
    draw_letter_box(cursor, highlight_colour);
    draw_letter_box(left_alone, settings.bar_colour);
}

// Runs until Enter, Esc or d; true when Enter chose the drive under the highlight.
bool choose_drive(std::int16_t& cursor) {
    for (;;) {
        switch (strip_key(std::toupper(dos::getch()), key_close, cursor, last_drive_index)) {
        case StripKey::choose: return true;
        case StripKey::close: return false;
        case StripKey::left: move_highlight(cursor, -1); break;
        case StripKey::right: move_highlight(cursor, +1); break;
        case StripKey::none: break;
        }
    }
}

} // namespace

void select_drive() {
    disk_error.return_drive = static_cast<std::int16_t>(dos::getdisk());
    void* area = save_popup_area(strip_left, strip_top, strip_right, strip_bottom);
    std::int16_t drive_cursor = disk_error.return_drive;
    draw_strip(drive_cursor);
    flush_keys();
    bool chosen = choose_drive(drive_cursor);
    flush_keys(); // keys typed behind the closing key do nothing
    // Freed before the rebuild: a disk error there abandons this operation.
    restore_popup_area(strip_left, strip_top, area);
    if (!chosen) return;
    disk_error.selected_drive = drive_cursor;
    if (dos::getdisk() == disk_error.selected_drive) return;
    dos::setdisk(disk_error.selected_drive);
    build_catalogue();
    redraw_browser(0, 0, 0);
}

#include "diskerror/disk_error_box.h"

#include "browser/drawing.h"
#include "control/keys.h"
#include "control/settings.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr int box_left = 185, box_top = 145, box_right = 455, box_bottom = 201;

// Raw bytes, lower case only: with Caps Lock forced off, Shift gives A, R, F.
constexpr int key_abort = 'a', key_fail = 'f', key_retry = 'r';

} // namespace

void draw_disk_error_box() {
    gfx::setfillstyle(gfx::SOLID_FILL, settings.bar_colour);
    gfx::bar(box_left, box_top, box_right, box_bottom);
    bevel_frame(box_left, box_top, box_right, box_bottom);
    gfx::setcolor(settings.text_colour);
    gprintf(224, 160, "Unable to access drive %c", 'A' + disk_error.selected_drive);
    gprintf(220, 180, "Abort - Retry - Fail to %c", 'C' + settings.settings_drive);
}

// Runs inside the failing DOS call: only the keyboard is asked.
void wait_disk_error_key() {
    flush_keys();
    for (;;) {
        dos::poke(0x40, 0x17, 0x0080);
        if (!dos::kbhit()) continue;
        switch (dos::getch()) {
        case key_abort:
            disk_error.abort_flag = 1;
            disk_error.fail_flag = 0;
            return;
        case key_fail:
            disk_error.abort_flag = 1;
            disk_error.fail_flag = 1;
            return;
        case key_retry: return;
        default: break;
        }
    }
}

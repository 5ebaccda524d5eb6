/*
 * Handles a DOS critical error in two steps: the handler shows the box inside the failing call,
 * and the recovery later changes drive and rebuilds the catalogue.
 */
#include "diskerror/disk_error.h"

#include "browser/catalogue.h"
#include "browser/screen.h"
#include "control/settings.h"
#include "diskerror/disk_error_box.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"

int disk_error_handler(int, int, int, int) {
    draw_browser(1);
    draw_disk_error_box();
    show_browser();
    wait_disk_error_key();
    if (disk_error.abort_flag == 1) dos::hardretn(-1);
    return 1;
}

void install_disk_error_handler() {
    dos::harderr(disk_error_handler);
}

// Abort goes back to the drive current before, Fail to the settings drive.
void recover_from_disk_error(int value) {
    if (value != 1) return;
    // settings_drive counts from C:, DOS from A:, so 1 selects drive 3, D:.
    dos::setdisk(disk_error.fail_flag == 1 ? settings.settings_drive + 2 : disk_error.return_drive);
    // Cleared before the rebuild, since a probe throws while abort_flag is 1.
    disk_error.abort_flag = 0;
    disk_error.fail_flag = 0;
    disk_error.selected_drive = disk_error.return_drive;
    build_catalogue();
    redraw_browser();
}

/*
 * A failing disk call enters the handler, and the answer to its box is left in disk_error. The
 * probe turns a set abort_flag into a RecoveryJump, and the recovery then picks a drive and
 * redraws.
 */
#include "diskerror/disk_error.h"

#include "browser/catalogue.h"
#include "browser/screen.h"
#include "control/settings.h"
#include "platform/dos.h"

DiskErrorState disk_error;

int disk_error_handler(int, int, int, int) {
    redraw_browser(0, 0, 1);
    if (disk_error.abort_flag == 1) dos::hardretn(-1);
    return 1;
}

void install_disk_error_handler() {
    dos::harderr(disk_error_handler);
}

void probe_current_drive() {
    dos::chdir(".");
    if (disk_error.abort_flag == 1) throw RecoveryJump{};
}

// Abort goes back to the drive current before, Fail to the settings drive.
void recover_from_disk_error(int value) {
    if (value != 1) return;
    // Must precede the clearing of fail_flag, which chooses the drive; settings_drive 0 means C:,
    // DOS number 2.
    dos::setdisk(disk_error.fail_flag == 1 ? settings.settings_drive + 2 : disk_error.return_drive);
    disk_error.abort_flag = 0;
    disk_error.fail_flag = 0;
    disk_error.selected_drive = disk_error.return_drive;
    build_catalogue();
    redraw_browser(0, 0, 0);
}

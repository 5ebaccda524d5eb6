/*
 * Turns an abort flag into an exception after DOS has returned.
 */
#include "diskerror/drive_probe.h"

#include "platform/dos.h"

DiskErrorState disk_error;

void probe_current_drive() {
    dos::chdir(".");
    if (disk_error.abort_flag == 1) throw RecoveryJump{};
}

#include "diskerror/disk_error.h"

#include "platform/dos.h"

DiskErrorState disk_error;

void probe_current_drive() {
    dos::chdir(".");
}

void recover_from_disk_error(int value) {
    if (value != 1) return;
}

// Not built yet: until the box lands, the machine's own handling answers.
void install_disk_error_handler() {}

// DOS critical errors: the handler that shows the box from inside a failing
// call, and the recovery to a drive that works.
#pragma once

// DOS calls it from inside a failing call: the box, then 1 (retry) for r, or
// the call is made to fail for a and f. The error details are not used.
int disk_error_handler(int errval, int ax, int bp, int si);

// value: what the recovery point gave (0 when just set, 1 after a jump).
void recover_from_disk_error(int value);
void install_disk_error_handler();

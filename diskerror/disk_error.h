// DOS critical errors: the state the Abort/Retry/Fail box leaves, the drive
// probe that acts on it, and the recovery to a drive that works.
#pragma once

#include <cstdint>

struct DiskErrorState {
    std::int16_t abort_flag;     // 1 after Abort or Fail, until the recovery
    std::int16_t fail_flag;      // 1 after Fail, 0 after Abort
    std::int16_t selected_drive; // drive the program selected (0 = A:), named in the box
    std::int16_t return_drive;   // drive an Abort goes back to (0 = A:)
};

extern DiskErrorState disk_error;

// Thrown by the probe after Abort or Fail, caught by the main loop's
// recovery point: it abandons the operation in progress, whose callers hold
// nothing that needs releasing at that moment.
struct RecoveryJump {};

// DOS calls it from inside a failing call: the box, then 1 (retry) for r, or
// the call is made to fail for a and f. The error details are not used.
int disk_error_handler(int errval, int ax, int bp, int si);

// Makes DOS touch the current drive, so a drive that is not ready fails
// here; after Abort or Fail it throws RecoveryJump instead of returning.
void probe_current_drive();
// value: what the recovery point gave (0 when just set, 1 after a jump).
void recover_from_disk_error(int value);
void install_disk_error_handler();

// The box over the browser and its key wait, for redraw_browser.
void draw_disk_error_box();
void wait_disk_error_key();

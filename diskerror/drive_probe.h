// The state the Abort/Retry/Fail box leaves and the drive probe that acts
// on it: the one place a disk error leaves the operation in progress.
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

// Makes DOS touch the current drive, so a drive that is not ready fails
// here; after Abort or Fail it throws RecoveryJump instead of returning.
void probe_current_drive();

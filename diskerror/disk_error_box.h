// The Abort/Retry/Fail box the critical-error handler draws over the
// browser, and its key wait.
#pragma once

void draw_disk_error_box();
// Sets the flags of disk_error from the key: a, f or r.
void wait_disk_error_key();

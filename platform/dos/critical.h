// Drive readiness and the critical-error path.
#pragma once

namespace critical {

// Thrown by hardretn; caught by the DOS call that met the error, which then
// returns its failure. Never caught by a program of the machine.
struct HardFail {};

bool drive_ready(int drive); // mapped, not ejected, host directory readable

// Returns once the drive is ready. Otherwise raises the critical error: the
// installed handler (retry while it returns 1) or the machine's own prompt.
// Throws HardFail when the call is to fail.
void ensure_ready(int drive);

// What call returns, or failed when a drive it met failed the call: how a
// DOS call turns HardFail into its own failure value.
template <typename Result, typename Call> Result or_failure(Result failed, Call&& call) {
    try {
        return call();
    } catch (const HardFail&) {
        return failed;
    }
}

} // namespace critical

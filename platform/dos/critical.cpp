// Drive readiness and the critical-error path: the program's handler when it
// installed one, the machine's own "Abort, Retry, Fail?" prompt otherwise.
#include "platform/dos/critical.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/dos_calls.h"
#include "platform/link/keyboard.h"
#include "platform/session/machine.h"
#include "platform/session/trace.h"

namespace {

dos::CriticalErrorHandler installed_handler = nullptr;
bool handling = false; // a handler or the prompt is running

// DOS's error code for "drive not ready", as a handler receives it.
constexpr int error_not_ready = 2;
// AH of a disk error: fail and retry are allowed (bit 15 clear: a disk, not a device).
constexpr int allowed_fail_retry = 0x1800;

enum class Answer { retry, fail };

// One cheap call: every call that touches the drive asks it.
bool host_dir_readable(const std::string& dir) {
    return ::access(dir.c_str(), R_OK | X_OK) == 0;
}

char drive_letter(int drive) {
    return static_cast<char>('A' + drive);
}

// Leaves the flag as it was on every way out, exceptions included.
struct HandlingScope {
    HandlingScope() { handling = true; }
    ~HandlingScope() { handling = false; }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;
};

// One key of a, r or f in either case; other keys (and both bytes of an
// extended key, whose scan code could look like a letter) are ignored. At
// the end of the terminal's input nobody can answer: the call fails.
int read_answer_key() {
    // A closed window answers with what changes nothing.
    if (keyboard::window_closed()) return 'f';
    for (;;) {
        int key = dos::getch();
        if (key < 0) return 'f';
        if (key == 0) {
            dos::getch();
            continue;
        }
        if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
        if (key == 'a' || key == 'r' || key == 'f') return key;
    }
}

Answer machine_prompt(int drive) {
    dos::printf("\nNot ready reading drive %c\nAbort, Retry, Fail?", drive_letter(drive));
    int key = read_answer_key();
    dos::printf("%c\n", key);
    if (key == 'a') dos::exit(1); // no unwinding through the program
    return key == 'r' ? Answer::retry : Answer::fail;
}

Answer program_handler(int drive) {
    int result = installed_handler(error_not_ready, allowed_fail_retry | drive, 0, 0);
    return result == 1 ? Answer::retry : Answer::fail;
}

Answer raise_critical_error(int drive) {
    machine::trace_event(std::string("critical-error ") + drive_letter(drive));
    if (handling) return Answer::fail; // never re-entered: the inner error fails
    HandlingScope scope;
    return installed_handler ? program_handler(drive) : machine_prompt(drive);
}

bool drive_mapped(int drive) {
    return drive >= 0 && drive < 26 && machine::config.drives[drive].mapped;
}

} // namespace

bool critical::drive_ready(int drive) {
    return drive_mapped(drive) && !machine::state.not_ready[drive] &&
           host_dir_readable(machine::config.drives[drive].host_dir);
}

void critical::ensure_ready(int drive) {
    // An unmapped letter is no drive: there is nothing to retry.
    if (!drive_mapped(drive)) throw HardFail{};
    while (!drive_ready(drive)) {
        if (raise_critical_error(drive) == Answer::fail) throw HardFail{};
    }
}

void dos::harderr(CriticalErrorHandler handler) {
    installed_handler = handler;
}

void dos::hardretn(int) {
    throw critical::HardFail{};
}

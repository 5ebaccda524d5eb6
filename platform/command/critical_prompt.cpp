// Critical errors met inside the command processor: the DOS question, and
// Abort cancelling the command and every running batch, not the shell.
#include <cctype>

#include "platform/command/shell.h"
#include "platform/dos_calls.h"

namespace command {

namespace {

Shell* prompting_shell = nullptr;

void tell(std::string_view text) {
    if (prompting_shell->services.console) prompting_shell->services.console(text);
}

// The answer: 'A', 'R' or 'F'; the end of input fails the call.
char read_answer() {
    for (;;) {
        int key = prompting_shell->services.getkey();
        if (key < 0) return 'F';
        char answer = static_cast<char>(std::toupper(key));
        if (answer == 'A' || answer == 'R' || answer == 'F') {
            tell(std::string(1, static_cast<char>(key)) + "\n");
            return answer;
        }
        if (key == 0) prompting_shell->services.getkey(); // an extended key's scan code
    }
}

int on_critical_error(int, int ax, int, int) {
    // The command is being cancelled: its further calls fail unasked.
    if (prompting_shell->aborted) dos::hardretn(-1);
    char drive = static_cast<char>('A' + (ax & 0xFF) % 26);
    tell(std::string("\nNot ready reading drive ") + drive + "\nAbort, Retry, Fail?");
    char answer = read_answer();
    if (answer == 'R') return 1;
    if (answer == 'A') prompting_shell->aborted = true;
    dos::hardretn(-1);
}

} // namespace

void device_not_ready(Shell& shell, const std::string& device, bool writing) {
    Shell* before = prompting_shell;
    prompting_shell = &shell;
    // Nothing is ever attached: Retry asks again, the rest give up.
    char answer = 'R';
    while (answer == 'R') {
        tell(std::string("\nNot ready ") + (writing ? "writing" : "reading") + " device " + device +
             "\nAbort, Retry, Fail?");
        answer = read_answer();
    }
    if (answer == 'A') shell.aborted = true;
    prompting_shell = before;
}

void install_critical_handler(Shell& shell) {
    prompting_shell = &shell;
    dos::harderr(on_critical_error);
}

} // namespace command

// The keyboard line at the prompt: typed characters are echoed, Backspace
// takes one back, Enter ends the line and Ctrl+C cancels it.
#include "platform/command/shell.h"

namespace command {

namespace {

constexpr std::size_t longest_line = 127;
constexpr int key_ctrl_c = 3, key_backspace = 8, key_enter = 13;

void echo(Shell& shell, std::string_view text) {
    if (shell.services.console) shell.services.console(text);
}

// getch gives 0 before an extended key's scan code; 224 is the letter alpha.
bool extended_lead(int key) {
    return key == 0;
}

} // namespace

std::optional<std::string> read_line(Shell& shell, bool& eof) {
    std::string line;
    eof = false;
    for (;;) {
        int key = shell.services.getkey();
        if (key < 0) {
            eof = true;
            return std::nullopt;
        }
        if (extended_lead(key)) {
            shell.services.getkey(); // the scan code: no editing keys here
        } else if (key == key_enter) {
            echo(shell, "\n");
            return line;
        } else if (key == key_ctrl_c) {
            echo(shell, "^C\n");
            return std::nullopt;
        } else if (key == key_backspace) {
            if (!line.empty()) {
                line.pop_back();
                echo(shell, "\b \b");
            }
        } else if ((key >= 32 || key == '\t') && key != 127 && line.size() < longest_line) {
            line += static_cast<char>(key);
            echo(shell, std::string(1, static_cast<char>(key)));
        }
    }
}

void wait_key(Shell& shell) {
    int key = shell.services.getkey();
    if (extended_lead(key)) shell.services.getkey();
}

} // namespace command

// The keyboard line at the prompt: typed characters are echoed, Backspace
// takes one back, Enter ends the line and Ctrl+C cancels it.
#include <unistd.h>

#include <cerrno>

#include "platform/command/shell.h"

namespace command {

namespace {

// Turns keys, or bytes of redirected input, into lines, answers, single-key waits and longer text.
// A negative shell.redirect.input sends read_answer and wait_answer_key to the keyboard; otherwise
// they read that descriptor. read_line and read_console_text use the keyboard regardless and echo
// what they accept. An extended key takes two getkey calls, and both must be made, or its scan
// code would be read as a typed character.
constexpr std::size_t longest_line = 127;
constexpr int key_ctrl_c = 3, key_backspace = 8, key_enter = 13;

void echo(Shell& shell, std::string_view text) {
    // An empty std::function throws when called, so a shell without a console skips the echo.
    // Unlike say, this ignores output redirection.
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
            // Ctrl+C returns none as well; only eof tells the prompt loop to stop rather than ask
            // again.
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
                // Steps back, covers the character with a blank and steps back again.
                echo(shell, "\b \b");
            }
        } else if ((key >= 32 || key == '\t') && key != 127 && line.size() < longest_line) {
            // Once the line holds 127 characters, further ones are dropped without echo, while
            // Enter, Backspace and Ctrl+C still work.
            line += static_cast<char>(key);
            echo(shell, std::string(1, static_cast<char>(key)));
        }
    }
}

void wait_key(Shell& shell) {
    int key = shell.services.getkey();
    if (extended_lead(key)) shell.services.getkey();
}

namespace {

// One byte of the redirected input; negative at its end.
int input_byte(Shell& shell) {
    unsigned char byte = 0;
    ssize_t got;
    // A read interrupted by a signal is tried again, or it would pass for the end of input. Taking
    // one byte at a time leaves the rest for whoever reads the descriptor next.
    do got = ::read(shell.redirect.input, &byte, 1);
    while (got < 0 && errno == EINTR);
    return got == 1 ? byte : -1;
}

} // namespace

std::optional<std::string> read_answer(Shell& shell) {
    if (shell.redirect.input < 0) {
        bool eof = false;
        return read_line(shell, eof);
    }
    std::string line;
    int byte;
    while ((byte = input_byte(shell)) >= 0 && byte != '\n')
        if (byte != '\r') line += static_cast<char>(byte);
    // A last line without a newline still counts as an answer, and an empty line gives "". None is
    // returned only when the input ends before any character was kept.
    if (byte < 0 && line.empty()) return std::nullopt;
    say_line(shell, line); // what the answer typed would have shown
    return line;
}

void wait_answer_key(Shell& shell) {
    if (shell.redirect.input < 0)
        wait_key(shell);
    else
        input_byte(shell);
}

} // namespace command

namespace command {

std::optional<std::string> read_console_text(Shell& shell) {
    constexpr int key_ctrl_z = 26, scan_f6 = 64;
    std::string text;
    // Backspace stops here, so a line already ended by Enter cannot be changed.
    std::size_t line_start = 0;
    for (;;) {
        int key = shell.services.getkey();
        // The second getkey runs for any extended key. If it is not F6, key stays 0 and matches no
        // branch below, so the key is ignored.
        if (key == 0 && shell.services.getkey() == scan_f6) key = key_ctrl_z;
        if (key < 0 || key == key_ctrl_z) {
            echo(shell, key < 0 ? "\n" : "^Z\n");
            return text;
        }
        if (key == key_ctrl_c) {
            echo(shell, "^C\n");
            return std::nullopt;
        }
        if (key == key_enter) {
            text += "\r\n";
            line_start = text.size();
            echo(shell, "\n");
        } else if (key == key_backspace) {
            if (text.size() > line_start) {
                text.pop_back();
                echo(shell, "\b \b");
            }
        } else if (key >= 32 || key == '\t') {
            text += static_cast<char>(key);
            echo(shell, std::string(1, static_cast<char>(key)));
        }
    }
}

} // namespace command

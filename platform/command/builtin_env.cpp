// The environment and the shell itself: SET, PATH, PROMPT, VER, EXIT, CLS.
#include <algorithm>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"
#include "platform/dos_calls.h"

namespace command {

// Handles the environment, the version text, the screen and the request to end the shell. SET,
// PATH and PROMPT work on the raw text instead of the split words, so blanks and equals signs
// inside a value survive. Their changes go through env_set, where an empty value removes the
// variable.
void cmd_set(Shell& shell, const Simple& command) {
    // The name keeps its blanks ("SET A = B" names "A "), as DOS has it.
    std::string text =
        command.raw.substr(std::min(command.raw.find_first_not_of(" \t"), command.raw.size()));
    if (trimmed(text).empty()) {
        if (shell.environment)
            for (const std::string& entry : *shell.environment) say_line(shell, entry);
        return;
    }
    // Only the first equals sign divides: "A=B=C" sets A to "B=C".
    std::size_t eq = text.find('=');
    if (eq == std::string::npos || trimmed(text.substr(0, eq)).empty()) {
        say_line(shell, "Syntax error");
        return;
    }
    env_set(shell, text.substr(0, eq), text.substr(eq + 1));
}

void cmd_path(Shell& shell, const Simple& command) {
    std::string text = trimmed(command.raw);
    if (text.empty()) {
        std::string path = env_get(shell, "PATH");
        say_line(shell, path.empty() ? "No Path" : "PATH=" + path);
        return;
    }
    if (text[0] == '=') text = trimmed(text.substr(1));
    // A lone ";" clears the path, as env_set drops a variable given "".
    env_set(shell, "PATH", text == ";" ? "" : text::upper(text));
}

void cmd_prompt(Shell& shell, const Simple& command) {
    std::string text = trimmed(command.raw);
    if (!text.empty() && text[0] == '=') text = trimmed(text.substr(1));
    env_set(shell, "PROMPT", text);
}

void cmd_ver(Shell& shell, const Simple&) {
    say_line(shell, version_text);
}

void cmd_exit(Shell& shell, const Simple&) {
    // Only a flag is set here; the loops that run commands test it after each one and stop.
    shell.exit_requested = true;
}

void cmd_cls(Shell& shell, const Simple&) {
    // A negative output means the console, so a redirected CLS leaves the screen alone.
    if (shell.redirect.output < 0) dos::clrscr();
}

} // namespace command

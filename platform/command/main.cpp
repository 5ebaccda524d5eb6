// COMMAND.COM: one line with /C, else the prompt until EXIT or the end of input.
#include <string>

#include "platform/command/shell.h"
#include "platform/dos_calls.h"
#include "platform/link/keyboard.h"
#include "platform/session/machine.h"

namespace {

using namespace command;

void run_line(Shell& shell, const std::string& line) {
    execute_line(shell, line);
    if (shell.aborted) shell.batches.clear(); // Abort cancels what the line started too
    shell.aborted = false;
    run_batches(shell);
}

// Each prompt stands on a line of its own, the first one too: whoever started
// the processor may have left the cursor in the middle of a row.
void interactive(Shell& shell) {
    bool spacer = true;
    while (!shell.exit_requested) {
        if (shell.echo) {
            if (spacer) shell.services.console("\n");
            shell.services.console(expand_prompt(shell, env_get(shell, "PROMPT")));
        }
        bool eof = false;
        std::optional<std::string> line = read_line(shell, eof);
        if (eof) break;
        spacer = line && line->find_first_not_of(" \t") != std::string::npos;
        if (spacer) run_line(shell, *line);
    }
}

// The command after /C: the rest of the arguments, joined by blanks.
bool one_line(int argc, char** argv, std::string& line) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.size() < 2 || word[0] != '/' || (word[1] != 'C' && word[1] != 'c')) continue;
        line = word.substr(2);
        for (int j = i + 1; j < argc; ++j) line += (line.empty() ? "" : " ") + std::string(argv[j]);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    dos::start_program(argc, argv);
    Shell shell;
    shell.services = machine_services();
    shell.environment = &machine::state.environment;
    install_critical_handler(shell);
    std::string line;
    if (one_line(argc, argv, line))
        run_line(shell, line);
    else
        interactive(shell);
    // A closed window ends the session cleanly, whatever the last program gave.
    dos::exit(keyboard::window_closed() ? 0 : shell.exit_status);
}

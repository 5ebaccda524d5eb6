// The command processor's state and the services it runs on. The services
// are the machine's by default; tests put their own in their place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command/parse.h"
#include "platform/programs/programs.h"

namespace command {

// One line of a batch file and the offset where the next one begins.
struct BatchLine {
    std::string text; // without CR and LF
    long next = 0;
    bool missing = false; // the file could not be opened
};

// What opening a redirection's target gave.
enum class RedirectionFault {
    none,    // fd is open
    missing, // a directory on the way, or the file to read, is missing
    refused, // the target cannot be opened
};
struct Redirection {
    int fd = -1;
    RedirectionFault fault = RedirectionFault::none;
};

// What the command processor asks of the machine. Filled by
// machine_services() in command/services.cpp; the tests fill a fake in
// tests/command_fake.h.
struct Services {
    std::function<void(std::string_view)> console; // text to the console
    std::function<int()> getkey;                   // one byte of a key; negative at end of input
    // Runs a program file; its exit status, or -1 when nothing could start.
    std::function<int(const std::string&, const std::vector<std::string>&, programs::Redirect)> run;
    // The line of a batch file starting at offset; none at its end.
    std::function<std::optional<BatchLine>(const std::string&, long)> read_batch_line;
    std::function<bool(const std::string&)> file_exists;      // a file (wildcards allowed)
    std::function<bool(const std::string&)> directory_exists; // "" is the current one
    std::function<std::string(const std::string&)> full_path; // "C:\GAMES\X.BAT"
    std::function<std::string()> current_directory;           // "C:\GAMES"
    // A host descriptor for a redirection: mode 'r', 'w' (truncate) or 'a'.
    // Only a regular file opens, or a new one; nothing blocks.
    std::function<Redirection(const std::string&, char mode)> open_redirection;
};

// The machine's own services: console, keyboard, programs and drives.
Services machine_services();

struct BatchFrame {
    std::string path;              // full DOS path
    long offset = 0;               // where the next line begins
    std::vector<std::string> args; // %0 .. %9
    bool called = false;           // started by CALL: returns to its caller
    bool caller_echo = true;       // the caller's ECHO state, back when it returns
};

struct Shell {
    Services services;
    std::vector<std::string>* environment = nullptr; // "NAME=VALUE"
    std::vector<BatchFrame> batches;                 // the running batch on top
    bool echo = true;
    int errorlevel = 0;  // the exit code of the last program run
    int exit_status = 0; // what COMMAND.COM ends with
    bool exit_requested = false;
    bool aborted = false;        // a critical error was answered with Abort
    programs::Redirect redirect; // of the command running; output -1 = the console
};

// ---- Output ----
void say(Shell& shell, std::string_view text);      // to the current output
void say_line(Shell& shell, std::string_view text); // text and a line end

// ---- Environment ----
std::string env_get(const Shell& shell, const std::string& name);
void env_set(Shell& shell, const std::string& name, const std::string& value); // "" clears

// ---- Lines ----
// Runs one command line (pipes, redirections, internal or external).
void execute_line(Shell& shell, const std::string& line);
// Runs one command with the shell's current redirection; called: CALL's form.
void execute_simple(Shell& shell, const Simple& command, bool called);
// Runs batch lines until no batch is left (or EXIT).
void run_batches(Shell& shell);
// Starts the batch file path with %0 = typed and args; called pushes it,
// otherwise it replaces a running batch. A CALL past the nesting limit says
// so and ends the running copies of path on top, so their caller goes on.
void start_batch(Shell& shell, const std::string& path, const std::string& typed,
                 const std::vector<std::string>& args, bool called);
// Moves the running batch to the line after :label; false when none.
bool goto_label(Shell& shell, const std::string& label);

// ---- Keyboard ----
// One line typed at the keyboard; none when the line was cancelled with
// Ctrl+C. eof is set at end of input.
std::optional<std::string> read_line(Shell& shell, bool& eof);
// Waits for one key (both bytes of an extended key).
void wait_key(Shell& shell);
// An answer to a prompt: a line of the command's redirected input when it
// has one (echoed), else of the keyboard. None at the end of input.
std::optional<std::string> read_answer(Shell& shell);
// Waits for a key, or takes one byte of the redirected input.
void wait_answer_key(Shell& shell);
// What is typed for COPY CON: lines ending in CR LF, up to Ctrl+Z or F6,
// echoed on the console. None when cancelled with Ctrl+C.
std::optional<std::string> read_console_text(Shell& shell);
// A device with nothing attached (PRN, COM1, ...): the critical-error
// question; Abort cancels the command and the batch, as for a drive.
void device_not_ready(Shell& shell, const std::string& device, bool writing);

// ---- Programs ----
// The program file for a command name: the current directory, then PATH,
// trying .COM, .EXE and .BAT; empty when none.
std::string find_program(Shell& shell, const std::string& name);

// ---- Devices ----
// True when path names a device in an existing directory ("SUB\NUL").
bool is_device_path(Shell& shell, const std::string& path);

// ---- Internal commands ----
using Builtin = void (*)(Shell&, const Simple&);
Builtin find_builtin(const std::string& name);
const std::vector<std::string>& builtin_names();

std::string expand_prompt(Shell& shell, const std::string& prompt);
bool is_batch_name(const std::string& path);

// The critical-error handler of COMMAND.COM: asks Abort, Retry, Fail.
void install_critical_handler(Shell& shell);

inline constexpr const char* version_text = "ROAMER machine COMMAND version 1.0";

} // namespace command

// The commands of batch files: ECHO, REM, IF, GOTO, CALL, PAUSE, SHIFT.
#include <cctype>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"

namespace command {

namespace {

// Reads the next blank-separated token of text from at.
std::string next_token(const std::string& text, std::size_t& at) {
    while (at < text.size() && text::blank(text[at])) ++at;
    std::size_t start = at;
    while (at < text.size() && !text::blank(text[at])) ++at;
    return text.substr(start, at - start);
}

bool parse_number(const std::string& text, int& value) {
    // The cap of five digits keeps value at 99999 or less, within int; "007" gives 7, and a sign
    // fails the digit test.
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "a==b": the two sides, the left ending at "==" and the right a token.
bool parse_comparison(const std::string& text, std::size_t& at, bool& equal) {
    std::size_t eq = text.find("==", at);
    if (eq == std::string::npos) return false;
    // The left side keeps its inner blanks, the right ends at its first: "a b==c dir" compares "a
    // b" with "c" and leaves at before " dir". Case counts.
    std::string left = trimmed(text.substr(at, eq - at));
    at = eq + 2;
    std::string right = next_token(text, at);
    equal = left == right;
    return true;
}

// The condition of an IF; false on a syntax error.
bool parse_condition(Shell& shell, const std::string& text, std::size_t& at, bool& holds) {
    std::size_t before = at;
    std::string word = next_token(text, at);
    bool negate = text::equal_ignoring_case(word, "NOT");
    if (negate) {
        // Moves the rewind point past NOT, so a comparison does not take NOT into its left side.
        before = at;
        word = next_token(text, at);
    }
    if (text::equal_ignoring_case(word, "EXIST")) {
        std::string path = next_token(text, at);
        if (path.empty()) return false;
        holds = is_device_path(shell, path) || shell.services.file_exists(path);
    } else if (text::equal_ignoring_case(word, "ERRORLEVEL")) {
        int level = 0;
        if (!parse_number(next_token(text, at), level)) return false;
        // Holds for the given level and above: with errorlevel 3, level 2 holds and level 4 does
        // not.
        holds = shell.errorlevel >= level;
    } else {
        at = before;
        if (!parse_comparison(text, at, holds)) return false;
    }
    holds = holds != negate;
    return true;
}

} // namespace

// Runs the command text that IF or CALL carries. Just the first command of the parsed pipeline is
// executed, and text without a command does nothing.
void run_command_text(Shell& shell, const std::string& text, bool called) {
    Pipeline pipeline = parse_line(text);
    if (pipeline.commands.empty()) return;
    Simple command = pipeline.commands[0];
    unglue(command, builtin_names());
    execute_simple(shell, command, called);
}

void cmd_echo(Shell& shell, const Simple& command) {
    if (command.glued) {
        say_line(shell, command.raw.substr(1)); // "ECHO." and "ECHO:" print what follows
        return;
    }
    // The trimmed word only picks the case; other text is printed from raw, its blanks kept.
    std::string word = trimmed(command.raw);
    if (word.empty())
        say_line(shell, shell.echo ? "ECHO is on" : "ECHO is off");
    else if (text::equal_ignoring_case(word, "ON"))
        shell.echo = true;
    else if (text::equal_ignoring_case(word, "OFF"))
        shell.echo = false;
    else
        say_line(shell, command.raw);
}

void cmd_rem(Shell&, const Simple&) {}

// parse_condition moves at past the condition, and the rest is the command to run. An empty rest
// is a syntax error even when the condition is false.
void cmd_if(Shell& shell, const Simple& command) {
    std::size_t at = 0;
    bool holds = false;
    if (!parse_condition(shell, command.raw, at, holds) ||
        trimmed(command.raw.substr(at)).empty()) {
        say_line(shell, "Syntax error");
        return;
    }
    if (holds) run_command_text(shell, command.raw.substr(at), false);
}

void cmd_goto(Shell& shell, const Simple& command) {
    if (command.args.empty() || shell.batches.empty()) return;
    goto_label(shell, command.args[0]);
}

// Passes called as true, the value with which start_batch puts a frame above the caller's instead
// of replacing it.
void cmd_call(Shell& shell, const Simple& command) {
    run_command_text(shell, command.raw, true);
}

void cmd_pause(Shell& shell, const Simple&) {
    say(shell, "Press any key to continue . . .");
    wait_answer_key(shell);
    say(shell, "\n");
}

// Drops args[0], so %0 moves too: after "B x y", %0 is x and %1 is y. An empty list stays as it
// is.
void cmd_shift(Shell& shell, const Simple&) {
    if (shell.batches.empty() || shell.batches.back().args.empty()) return;
    std::vector<std::string>& args = shell.batches.back().args;
    args.erase(args.begin());
}

} // namespace command

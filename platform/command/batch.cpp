// Running batch files: one line at a time, each read afresh at the offset
// saved after the line before, so a batch may be rewritten while it runs.
#include "platform/command/batch.h"
#include "platform/base/text_case.h"

namespace command {

namespace {

// DOS has room for only so many batches calling one another: past that the
// CALL fails, and the batch it called ends with every copy of it running,
// so a batch that calls itself stops and its caller goes on.
constexpr std::size_t nesting_limit = 100;

std::string trim_left(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text::blank(text[i])) ++i;
    return text.substr(i);
}

// The label a ":label" line names, upper case, up to the first blank.
std::string label_of(const std::string& text) {
    std::string label;
    for (std::size_t i = 1; i < text.size() && !text::blank(text[i]); ++i) label += text[i];
    return text::upper(label);
}

// The running batch ends: a CALLed one gives its caller back its ECHO state,
// the last one leaves ECHO on.
void pop_batch(Shell& shell) {
    BatchFrame ended = std::move(shell.batches.back());
    shell.batches.pop_back();
    if (shell.batches.empty())
        shell.echo = true;
    else if (ended.called)
        shell.echo = ended.caller_echo;
}

void end_all_batches(Shell& shell) {
    shell.batches.clear();
    shell.echo = true;
}

void run_batch_line(Shell& shell, const std::string& text) {
    std::string line = trim_left(substitute(shell, text, shell.batches.back().args));
    if (line.empty() || line[0] == ':') return;
    bool hidden = line[0] == '@';
    if (hidden) line = trim_left(line.substr(1));
    if (line.empty()) return;
    if (shell.echo && !hidden) {
        say(shell, "\n"); // each echoed prompt stands after an empty line
        say_line(shell, expand_prompt(shell, env_get(shell, "PROMPT")) + line);
    }
    execute_line(shell, line);
}

} // namespace

void start_batch(Shell& shell, const std::string& path, const std::string& typed,
                 const std::vector<std::string>& args, bool called) {
    if (called && shell.batches.size() >= nesting_limit) {
        say_line(shell, "Batch nesting too deep");
        while (!shell.batches.empty() &&
               text::equal_ignoring_case(std::string_view(shell.batches.back().path), path))
            pop_batch(shell);
        return;
    }
    BatchFrame frame;
    frame.path = path;
    frame.args.push_back(typed);
    frame.args.insert(frame.args.end(), args.begin(), args.end());
    if (called || shell.batches.empty()) {
        frame.called = called;
        frame.caller_echo = shell.echo;
        shell.batches.push_back(std::move(frame));
    } else {
        // A chained batch takes the place of the running one, and its return.
        frame.called = shell.batches.back().called;
        frame.caller_echo = shell.batches.back().caller_echo;
        shell.batches.back() = std::move(frame);
    }
}

void run_batches(Shell& shell) {
    while (!shell.batches.empty() && !shell.exit_requested) {
        BatchFrame& top = shell.batches.back();
        std::optional<BatchLine> line = shell.services.read_batch_line(top.path, top.offset);
        if (line && line->missing) say_line(shell, "Batch file missing");
        if (!line || line->missing) {
            pop_batch(shell);
            continue;
        }
        top.offset = line->next;
        run_batch_line(shell, line->text);
        if (shell.aborted) {
            shell.aborted = false;
            end_all_batches(shell);
        }
    }
}

bool goto_label(Shell& shell, const std::string& label) {
    if (shell.batches.empty()) return true;
    BatchFrame& top = shell.batches.back();
    std::string wanted = text::upper(label[0] == ':' ? label.substr(1) : label);
    for (long offset = 0;;) {
        std::optional<BatchLine> line = shell.services.read_batch_line(top.path, offset);
        if (!line || line->missing) break;
        offset = line->next;
        std::string text = trim_left(line->text);
        if (!text.empty() && text[0] == ':' && label_of(text) == wanted) {
            top.offset = offset;
            return true;
        }
    }
    say_line(shell, "Label not found");
    pop_batch(shell);
    return false;
}

} // namespace command

// Files: TYPE, DEL, REN, COPY.
#include <cstdio>

#include "platform/command/builtins.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/text_case.h"

namespace command {

namespace {

using namespace dos_values;

bool need_args(Shell& shell, const Simple& command, std::size_t count) {
    if (command.args.size() >= count) return true;
    say_line(shell, "Required parameter missing");
    return false;
}

bool names_everything(const std::string& pattern) {
    std::string name = pattern.substr(place_of(pattern).size());
    return name == "*.*" || name == "*";
}

bool confirmed(Shell& shell) {
    say_line(shell, "All files in directory will be deleted!");
    say(shell, "Are you sure (Y/N)?");
    bool eof = false;
    std::optional<std::string> answer = read_line(shell, eof);
    return answer && text::equal_ignoring_case(trimmed(*answer), "Y");
}

// Copies from one handle to another; false on a write error.
bool copy_bytes(int from, int to) {
    char buffer[4096];
    for (int got; (got = dos::read(from, buffer, sizeof buffer)) > 0;)
        if (dos::write(to, buffer, static_cast<unsigned>(got)) != got) return false;
    return true;
}

bool copy_file(const std::string& source, const std::string& target, bool append) {
    int from = dos::open(source.c_str(), open_rdonly | open_binary);
    if (from < 0) return false;
    int flags = open_wronly | open_binary | open_creat | (append ? 0 : open_trunc);
    int to = dos::open(target.c_str(), flags);
    if (to >= 0 && append) dos::lseek(to, 0, SEEK_END);
    bool copied = to >= 0 && copy_bytes(from, to);
    dos::close(from);
    if (to >= 0) dos::close(to);
    return copied;
}

void report_copied(Shell& shell, int count) {
    char line[40];
    std::snprintf(line, sizeof line, "%9d file(s) copied", count);
    say_line(shell, line);
}

} // namespace

void cmd_type(Shell& shell, const Simple& command) {
    if (!need_args(shell, command, 1)) return;
    // A text handle: CR bytes dropped, byte 26 ends the file, as TYPE shows it.
    int handle = dos::open(command.args[0].c_str(), open_rdonly);
    if (handle < 0) {
        say_line(shell, "File not found");
        return;
    }
    char buffer[4096];
    for (int got; (got = dos::read(handle, buffer, sizeof buffer)) > 0;)
        say(shell, std::string_view(buffer, static_cast<std::size_t>(got)));
    dos::close(handle);
}

void cmd_del(Shell& shell, const Simple& command) {
    if (!need_args(shell, command, 1)) return;
    std::string pattern = command.args[0];
    if (is_directory(pattern)) pattern = join_place(pattern, "*.*");
    std::vector<std::string> names = matching_names(pattern, 0);
    if (names.empty()) {
        say_line(shell, "File not found");
        return;
    }
    if (names_everything(pattern) && !confirmed(shell)) return;
    std::string place = place_of(pattern);
    for (const std::string& name : names)
        if (dos::unlink(join_place(place, name).c_str()) != 0) say_line(shell, "Access denied");
}

void cmd_ren(Shell& shell, const Simple& command) {
    if (!need_args(shell, command, 2)) return;
    std::string place = place_of(command.args[0]);
    std::vector<std::string> names = matching_names(command.args[0], 0);
    bool failed = names.empty();
    for (const std::string& name : names) {
        std::string renamed = join_place(place, apply_template(command.args[1], name));
        failed = dos::rename(join_place(place, name).c_str(), renamed.c_str()) != 0 || failed;
    }
    if (failed) say_line(shell, "Duplicate file name or file not found");
}

void cmd_copy(Shell& shell, const Simple& command) {
    if (!need_args(shell, command, 1)) return;
    const std::string& source = command.args[0];
    std::string target = command.args.size() > 1 ? command.args[1] : ".";
    std::string place = place_of(source);
    std::vector<std::string> names = matching_names(source, 0);
    if (names.empty()) {
        say_line(shell, "File not found");
        report_copied(shell, 0);
        return;
    }
    bool into_directory = is_directory(target);
    int copied = 0;
    for (const std::string& name : names) {
        std::string from = join_place(place, name);
        std::string to = into_directory ? join_place(target, name) : target;
        if (shell.services.full_path(from) == shell.services.full_path(to)) {
            say_line(shell, "File cannot be copied onto itself");
            continue;
        }
        // Several files into one file: DOS joins them.
        if (copy_file(from, to, !into_directory && copied > 0)) ++copied;
    }
    report_copied(shell, copied);
}

} // namespace command

// The internal commands, one function each, grouped by file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/command/shell.h"

namespace command {

// builtin_batch.cpp
void cmd_echo(Shell&, const Simple&);
void cmd_rem(Shell&, const Simple&);
void cmd_if(Shell&, const Simple&);
void cmd_goto(Shell&, const Simple&);
void cmd_call(Shell&, const Simple&);
void cmd_pause(Shell&, const Simple&);
void cmd_shift(Shell&, const Simple&);
// builtin_for.cpp
void cmd_for(Shell&, const Simple&);
// builtin_env.cpp
void cmd_set(Shell&, const Simple&);
void cmd_path(Shell&, const Simple&);
void cmd_prompt(Shell&, const Simple&);
void cmd_ver(Shell&, const Simple&);
void cmd_exit(Shell&, const Simple&);
void cmd_cls(Shell&, const Simple&);
// builtin_dirs.cpp
void cmd_cd(Shell&, const Simple&);
void cmd_drive(Shell&, const Simple&);
void cmd_md(Shell&, const Simple&);
void cmd_rd(Shell&, const Simple&);
// builtin_dir.cpp
void cmd_dir(Shell&, const Simple&);
// builtin_files.cpp
void cmd_type(Shell&, const Simple&);
void cmd_del(Shell&, const Simple&);
void cmd_ren(Shell&, const Simple&);
void cmd_copy(Shell&, const Simple&); // builtin_copy.cpp

// Runs text as one command of its own (the rest of an IF, CALL's command,
// FOR's command), with its own redirections.
void run_command_text(Shell& shell, const std::string& text, bool called);

// FOR's parts: "%V IN (a b *.TXT) DO command".
struct ForLoop {
    std::string variable; // "%V"
    std::vector<std::string> items;
    std::string command;
};
std::optional<ForLoop> parse_for(const std::string& text);
// The command with every variable replaced by value.
std::string for_command(const ForLoop& loop, const std::string& value);

// COPY's words (copy_args.cpp): "A+B C /B" has sources A and B, target C.
struct CopyArgs {
    std::vector<std::string> sources;
    std::string target;  // "" when none was given
    bool ascii = false;  // /A: each source ends at its first byte 26
    bool binary = false; // /B: every byte
    bool error = false;  // no source, or more than one target
};
CopyArgs parse_copy_args(const std::vector<std::string>& words);

// Helpers shared by the file commands (files_common.cpp).
std::string trimmed(const std::string& text);
// "C:\GAMES\" of "C:\GAMES\*.EXE"; "" when the pattern has no place.
std::string place_of(const std::string& pattern);
std::string join_place(const std::string& place, const std::string& name);
bool is_directory(const std::string& dos_path);
bool entry_exists(const std::string& dos_path); // a file or directory of that name
// One file under both names: the same DOS path, or links to one host file.
bool same_file(const std::string& a, const std::string& b);
// The names findfirst reports for pattern with attrib, in order.
std::vector<std::string> matching_names(const std::string& pattern, int attrib);

} // namespace command

namespace command {
// The new name REN gives name under template ("*.BAK", "A?C.*").
std::string apply_template(const std::string& name_template, const std::string& name);
} // namespace command

// The internal commands, one function each, grouped by file.
#pragma once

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
void cmd_copy(Shell&, const Simple&);

// Helpers shared by the file commands (files_common.cpp).
std::string trimmed(const std::string& text);
// "C:\GAMES\" of "C:\GAMES\*.EXE"; "" when the pattern has no place.
std::string place_of(const std::string& pattern);
std::string join_place(const std::string& place, const std::string& name);
bool is_directory(const std::string& dos_path);
// The names findfirst reports for pattern with attrib, in order.
std::vector<std::string> matching_names(const std::string& pattern, int attrib);

} // namespace command

namespace command {
// The new name REN gives name under template ("*.BAK", "A?C.*").
std::string apply_template(const std::string& name_template, const std::string& name);
} // namespace command

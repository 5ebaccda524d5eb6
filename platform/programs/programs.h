// Starting programs of the machine on the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/host_io.h"

namespace programs {

using host_io::Redirect;

// Runs the program file at dos_path (a host ELF file or #! script directly,
// any other .COM or .EXE through the machine's DOS emulator) with the
// DOS-style arguments args, and waits. The session state is written before
// and read back after. Its exit status; 255 when a DOS binary could not
// start (a line says why); -1 when nothing could start.
int run(const std::string& dos_path, const std::vector<std::string>& args, Redirect redirect = {});

// The "NAME=VALUE" entry of environment whose name is name (any case), or
// environment.end().
std::vector<std::string>::const_iterator find_variable(const std::vector<std::string>& environment,
                                                       std::string_view name);

// The DOS environment's value of name ("" when unset).
std::string getenv(const std::string& name);

} // namespace programs

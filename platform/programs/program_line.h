// The host command line that runs a DOS binary through the DOS emulator,
// and what keeps its command from starting.
#pragma once

#include <string>
#include <vector>

namespace programs {

// emulator split on blanks; the token {program} becomes host_program and
// {args} the arguments, each one word; either is appended when absent.
std::vector<std::string> emulator_line(const std::string& emulator, const std::string& host_program,
                                       const std::vector<std::string>& args);

// Why the emulator command (the line's first word: a path, or a name looked
// up on the PATH) cannot start: "is missing", "is a folder", ...; "" when
// it looks startable.
std::string emulator_fault(const std::string& command);

} // namespace programs

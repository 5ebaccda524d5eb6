// The host command line that runs a DOS binary through the DOS emulator.
#pragma once

#include <string>
#include <vector>

namespace programs {

// emulator split on blanks; the token {program} becomes host_program and
// {args} the arguments, each one word; either is appended when absent.
std::vector<std::string> emulator_line(const std::string& emulator, const std::string& host_program,
                                       const std::vector<std::string>& args);

} // namespace programs

// DOS binaries through DOSBox: the machine's drives mounted at their letters,
// the program run in the DOS current directory with its arguments and the
// DOS environment, its exit code and output brought back.
#pragma once

#include <string>
#include <vector>

#include "platform/base/host_io.h"

namespace dosbox {

// Runs the DOS binary at host_path in DOSBox and waits. Its exit code (255
// when it was stopped, or when DOSBox ended without the program's code), or
// -1 when nothing could start.
int run(const std::string& host_path, const std::vector<std::string>& args,
        host_io::Redirect redirect);

} // namespace dosbox

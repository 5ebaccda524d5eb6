// Where a process that starts a new session begins: the drive and DOS
// directory behind the host working directory.
#pragma once

#include <string>

#include "platform/session/machine.h"

namespace start_place {

struct Place {
    int drive = 2;   // 0 = A:
    std::string dir; // "GAMES\OLD", "" for the root
};

// The drive whose host directory holds host_cwd (longest match, then the
// lowest letter) and the DOS directory there; C:\ when none holds it, the
// drive's root when the DOS directory would be deeper than DOS allows.
Place find(const machine::Config& config, const std::string& host_cwd);

} // namespace start_place

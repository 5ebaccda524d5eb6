// Reading the machine file.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/fault.h"
#include "platform/session/machine.h"

namespace machine {

// Parses a machine file's text. Relative paths are taken from base_dir and a
// leading ~ from home. Starts from the built-in defaults. Throws a Fault
// with its line (no file).
// A fixed drive's missing folder is a fault only when a session starts.
Config parse_config(std::string_view text, const std::string& base_dir, const std::string& home,
                    bool session_start = true);

// The built-in default machine, for a user whose home is home.
Config default_config(const std::string& home);

// Fills config from ROAMER_MACHINE, else $XDG_CONFIG_HOME/roamer/machine.ini
// (~/.config/roamer/machine.ini), else the default. Throws a Fault naming
// the file and the line.
// A process joining a running session does not stop for a missing folder.
void load_config();

} // namespace machine

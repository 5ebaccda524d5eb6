// The session state file's text: one "key value" line per field, values
// escaped so that any byte survives.
#pragma once

#include <string>
#include <string_view>

#include "platform/session/machine.h"

namespace machine {

std::string state_text(const State& state);
// False (and out untouched) when the text is not a state file.
bool parse_state_text(std::string_view text, State& out);

// '%', control bytes and DEL as %XX; everything else as it is.
std::string escape_value(std::string_view value);
std::string unescape_value(std::string_view text);

} // namespace machine

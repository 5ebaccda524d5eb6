// The mark every program built with the platform carries: an ELF note, so
// the machine knows which host binaries use its screen themselves.
#pragma once

#include <string>

namespace machine_note {

// The host file is an ELF binary with the machine's note.
bool is_machine_program(const std::string& host_path);

} // namespace machine_note

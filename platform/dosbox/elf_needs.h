// Whether a host program is an ELF file linked to a library: how the machine
// knows that DOSBox is built on SDL 1.2, which our library can stand in for.
#pragma once

#include <string>

namespace dosbox {

// True when the program at path is an ELF file that needs the library
// named (a DT_NEEDED entry).
bool elf_needs(const std::string& path, const std::string& library);

} // namespace dosbox

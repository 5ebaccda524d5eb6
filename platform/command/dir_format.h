// The lines DIR prints, out of the search records.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_calls.h"

namespace command {

// "PLAY     EXE     12345 03-07-96   9:05a"
std::string dir_entry_line(const dos::ffblk& entry);
// Five entries to a line in columns of 16, directories as "[NAME]".
std::string wide_listing(const std::vector<dos::ffblk>& entries);
// The count and bytes line and the bytes free line.
std::string dir_summary(std::size_t count, unsigned long long bytes, unsigned long long free);

} // namespace command

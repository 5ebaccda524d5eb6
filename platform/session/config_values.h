// The value forms of the machine file, each read or refused with a fault
// (a fault::Fault without file or line: the reader adds the line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/fault.h"

namespace config_values {

struct Paths {
    std::string base_dir; // the machine file's folder
    std::string home;
};

// ~ and ~/x from home, relative paths from base_dir; normalised, absolute,
// no trailing slash.
// Throws Fault{"", 0, message}.
[[noreturn]] void refuse(std::string message);

std::string host_path(std::string_view value, const Paths& paths);
int drive_letter(std::string_view value); // "C" -> 2
bool yes_no(std::string_view value);
unsigned long byte_count(std::string_view value); // 0 .. 4294967295
int scale(std::string_view value);                // auto = 0
bool square_aspect(std::string_view value);
bool headless_backend(std::string_view value);
bool terminal_console(std::string_view value);    // window = false
std::string dos_layout(std::string_view value);   // "" or a code dos_layouts knows
std::int64_t utc_seconds(std::string_view value); // "1996-03-07 09:05:00"

} // namespace config_values

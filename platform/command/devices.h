// DOS device names: NUL, CON and the ports, with any extension and in any
// directory, are devices and never host files.
#pragma once

#include <string>

namespace command {

enum class Device {
    none,     // a file name
    nul,      // takes and gives nothing
    console,  // CON: the keyboard and the screen
    not_ready // PRN, AUX, COM1-COM4, LPT1-LPT3: nothing is attached
};

// The device the last component of path names ("SUB\NUL.TXT" is NUL);
// Device::none for a file name. The directory part is not checked here.
Device device_of(const std::string& path);

} // namespace command

// The launcher batch "roamer.bat" in the root of the settings drive, and
// install, which writes it together with a new settings file.
#pragma once

inline constexpr int launcher_install = 1;
inline constexpr int launcher_first_start = 2;
inline constexpr int launcher_quit = 3;

// Mode install ends the program with exit code 0.
void write_launcher_batch(int mode);

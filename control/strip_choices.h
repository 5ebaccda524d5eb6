// What the two popup strips offer: set once at start-up, read while they are open.
#pragma once

#include <cstdint>

inline constexpr int extension_count = 6;

extern char extension_choices[extension_count][4]; // "exe" ... "*.*", for the filter strip
extern char drive_letters[26];                     // 'A' to 'Z', for the drive strip
extern std::int16_t last_drive_index;              // drive count from setdisk, minus 1

// Fills the extension and drive-letter tables; last_drive_index is set by the
// start-up once it knows the drive count.
void fill_strip_choices();

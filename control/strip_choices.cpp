/*
 * Fills the global tables of extensions and drive letters with fixed values.
 */
#include "control/strip_choices.h"

#include <cstring>

char extension_choices[extension_count][4];
char drive_letters[26];
std::int16_t last_drive_index;

namespace {

constexpr const char* extension_table[extension_count] = {"exe", "com", "bat", "txt", "doc", "*.*"};

} // namespace

void fill_strip_choices() {
    // Three characters and the NUL fill a four-byte row exactly.
    for (int i = 0; i < extension_count; ++i) std::strcpy(extension_choices[i], extension_table[i]);
    for (int i = 0; i < 26; ++i) drive_letters[i] = static_cast<char>('A' + i);
}

// The type-ahead buffer's operations: the only code that touches the fields
// of Keys but caps_lock. The caller holds Shared::lock.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/display/screen_shared.h"

namespace typeahead {

// At the back of the queue; false, and dropped, when the buffer is full.
bool push(screen::Keys& keys, std::uint16_t pair);
// The oldest key (both bytes), if any; a pending scan byte stays.
std::optional<std::uint16_t> take(screen::Keys& keys);
// The next byte as getch reads it: a pending scan byte, else the oldest key's
// ASCII byte (0 for an extended key, whose scan byte is then pending). The
// buffer must not be empty.
int take_byte(screen::Keys& keys);
// No key and no pending scan byte.
bool empty(const screen::Keys& keys);
// Drops every key and a pending scan byte.
void clear(screen::Keys& keys);

} // namespace typeahead

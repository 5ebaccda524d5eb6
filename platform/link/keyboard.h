// The machine's type-ahead buffer and where its keys come from. The buffer
// and the Caps Lock flag live in the session's shared memory, so every
// program of the session reads the same keys, as from the BIOS buffer.
#pragma once

#include <optional>

#include "platform/session/machine.h"

namespace keyboard {

inline constexpr std::size_t buffer_size = 15;

// Into the type-ahead buffer; dropped when it is full.
void push(machine::BiosKey key);
bool buffer_empty(); // no key and no pending scan byte
// The oldest key of the buffer (both bytes), if any.
std::optional<machine::BiosKey> take();
// Drops every key and a pending scan byte, for every program of the session.
void flush();
bool caps_lock();
void set_caps_lock(bool on);
// Something was drawn or a delay passed since the last poll: the next poll
// is not part of a polling loop.
void note_activity();

// The user closed the window (or the screen went away): the keys from now on
// are Esc, y, Esc, ...
bool window_closed();
// Closed long enough ago that whatever still runs must end.
bool quit_overdue();
// Ends the process with code 0 when the window was closed long enough ago.
void end_if_overdue();

} // namespace keyboard

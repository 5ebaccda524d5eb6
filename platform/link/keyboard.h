// The machine's type-ahead buffer, its Caps Lock flag and the window's close.
// They live in the session's shared memory, so every program of the session
// reads the same keys, as from the BIOS buffer.
#pragma once

#include <optional>

#include "platform/display/screen_shared.h"
#include "platform/session/machine.h"

namespace keyboard {

inline constexpr std::size_t buffer_size = screen::typeahead_size;

// Into the type-ahead buffer; dropped when it is full.
void push(machine::BiosKey key);
bool buffer_empty(); // no key and no pending scan byte
// The oldest key of the buffer (both bytes), if any.
std::optional<machine::BiosKey> take();
// The next byte as getch reads it: a pending scan byte, else the oldest key's
// ASCII byte (0 for an extended key, whose scan byte is then pending). The
// buffer must not be empty.
int take_byte();
// Drops every key and a pending scan byte, for every program of the session.
void flush();
bool caps_lock();
void set_caps_lock(bool on);

// The user closed the window (or the screen went away): the keys from now on
// are Esc, y, Esc, ...
bool window_closed();
// Once the window is closed, each read of an empty buffer finds the next of
// Esc, y, Esc, ...: every screen of the program ends that way.
void give_quit_key();
// Closed long enough ago that whatever still runs must end.
bool quit_overdue();
// Ends the process with code 0 when the window was closed long enough ago.
void end_if_overdue();

} // namespace keyboard

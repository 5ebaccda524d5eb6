// The host terminal as the machine's text console and keyboard.
#pragma once

#include <optional>

#include "platform/session/machine.h"

namespace terminal {

bool output_is_tty();
bool input_is_tty();
// Raw while a program of the machine reads keys; restored for host programs
// and on every way out.
void enter_raw();
void restore();
bool is_raw();
// Puts the terminal back at exit and on a terminating signal.
void install_restore_handlers();
// One key from the terminal: one escape sequence is one BIOS pair.
std::optional<machine::BiosKey> read_key(bool wait);

} // namespace terminal

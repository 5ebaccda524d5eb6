// The machine's type-ahead buffer and where its keys come from.
#pragma once

#include "platform/machine.h"

namespace keyboard {

inline constexpr std::size_t buffer_size = 15;

// Into the type-ahead buffer; dropped when it is full.
void push(machine::BiosKey key);
bool buffer_empty(); // no key and no pending scan byte
// Something was drawn or a delay passed since the last poll: the next poll
// is not part of a polling loop.
void note_activity();

} // namespace keyboard

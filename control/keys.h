// The keyboard helpers every key loop uses.
#pragma once

// Empties the type-ahead buffer.
void flush_keys();
// Flushes, then reads one key byte.
int wait_key();

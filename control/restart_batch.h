// The restart batch "rmrstart.bat" in the root of the settings drive: how a
// chosen program runs with all of DOS memory once ROAMER has ended.
#pragma once

// kind: "exe" (programs and batch files) or "bas" (BASIC sources, run
// through the interpreter). Saves the settings, writes the batch for the
// selected catalogue entry, leaves graphics and ends the program. Returns
// only when the batch could not be written whole, with no batch left
// behind; the caller then lists and shows the browser again.
void write_restart_batch(const char* kind);

// The restart batch "rmrstart.bat" in the root of the settings drive: how a
// chosen program runs with all of DOS memory once ROAMER has ended.
#pragma once

// kind: "exe" (programs and batch files) or "bas" (BASIC sources, run
// through the interpreter). Saves the settings, writes the batch for the
// selected catalogue entry, leaves graphics and ends the program. Returns
// only when the batch could not be written whole; the browser is then
// listed and shown again, with no batch left behind.
void write_restart_batch(const char* kind);

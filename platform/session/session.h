// The session: one state for every process of the machine, handed on through
// a state file in a private directory named by ROAMER_SESSION.
#pragma once

#include <string>

namespace machine {

// Joins the session named by ROAMER_SESSION, or starts a new one (taking the
// one-session lock, choosing the start drive and directory); loads state.
// Throws a Fault (message only) when the session cannot start.
void session_open();
// Writes the state file atomically (temp file and rename).
void session_save();
// Reads back what a child left, keeping this process's own environment.
void session_reload();
// On the way out: saves, and the first process of the session removes it.
void session_close();
// The session directory ("" before session_open).
const std::string& session_dir();

} // namespace machine

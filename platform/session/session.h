// The session: one state for every process of the machine, handed on through
// a state file in a private directory named by ROAMER_SESSION.
#pragma once

#include <string>

namespace machine {

// Joins the session named by ROAMER_SESSION and loads its state, or starts a
// new one: takes the one-session lock, makes the session folder and its shared
// memory, and begins a fresh state (saved once the caller has set where the
// session begins). True for a new session. Throws a Fault (message only) when
// the session cannot start.
bool session_join_or_start();
// Writes the state file atomically (temp file and rename).
void session_save();
// Reads back what a child left, keeping this process's own environment.
void session_reload();
// On the way out: saves, and the first process of the session removes it.
void session_leave();
// The session directory ("" before a session is joined or started).
const std::string& session_dir();
// After a start refused because another session of the machine runs: that
// session's folder, as it named it in the machine lock ("" when unknown).
const std::string& running_session();
// This process started the session.
bool session_first_process();

} // namespace machine

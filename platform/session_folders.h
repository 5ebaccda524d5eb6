// The folders a session lives in: the private session folder and its lock,
// the sweep of dead sessions, and the folder of the machine lock.
#pragma once

#include <string>

namespace machine {

// A session folder this user may trust: a directory (not a link) of this
// user with mode 0700.
bool private_directory(const std::string& path);
// ROAMER_SESSION names a session to join: a private folder with a state file.
bool joinable_session(const char* dir);

// Makes the lock of a session folder just made, held shared from before
// anyone can see it; the descriptor, or -1.
int create_session_lock(const std::string& dir);
// Holds the lock of a session being joined shared; the descriptor, or -1
// when the session is dead or being removed.
int hold_session_lock(const std::string& dir);
// Removes this user's session folders in base whose lock nobody holds;
// foreign, live and unlocked folders and every other entry stay.
void sweep_dead_sessions(const std::string& base);

// The folder for the machine lock: the runtime directory, else the state
// directory, else one in the temporary directory; the first that lies
// outside every drive and is this user's own, written by no one else.
// Empty when there is none.
std::string lock_directory();

} // namespace machine

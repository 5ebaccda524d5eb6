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

// Where session folders are made: the runtime directory when it is this
// user's own folder that no one else may write, else the temporary
// directory. passed_over is the runtime directory when it was set but not
// taken, else empty.
std::string session_base(std::string& passed_over);
// Removes this user's dead session folders in base and makes a new one
// there, its lock held shared (the descriptor in lock). Both happen under
// the user's sweep lock in lock_dir, so no sweep meets a folder whose lock
// is still being made: a session folder without a lock is a dead one.
// Foreign, live and other folders stay. "" when no folder could be made.
std::string make_session_folder(const std::string& base, const std::string& lock_dir, int& lock);
// A session still has a live process: its folder is there with a lock
// that some process holds (a foreign lock file counts as held).
bool session_alive(const std::string& dir);
// Holds the lock of a session being joined shared; the descriptor, or -1
// when the session is dead or being removed.
int hold_session_lock(const std::string& dir);

// The folder for the machine lock: the runtime directory, else the state
// directory, else one in the temporary directory; the first that lies
// outside every drive and is this user's own, written by no one else.
// Empty when there is none.
std::string lock_directory();

} // namespace machine

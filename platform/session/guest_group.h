// The process group of a DOS program's run in DOSBox, noted in the session
// folder, so that the end of the session and the sweep of dead sessions can
// end what the process that started it left behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace machine {

// Notes the group (its leader's id and start time) in the session folder.
void note_guest_group(const std::string& session_dir, pid_t group);
void forget_guest_group(const std::string& session_dir);
// Kills the noted group when its leader is still the process that was
// started then (an id used again is never hit), and forgets it.
void end_guest_group(const std::string& session_dir);
// The start time of a process in clock ticks since boot; 0 when it is gone.
unsigned long long process_start_time(pid_t pid);

} // namespace machine

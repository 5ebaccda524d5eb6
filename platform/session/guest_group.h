// The process group of a DOS program's run in DOSBox, noted in the session
// folder, so that the end of the session and the sweep of dead sessions can
// end what the process that started it left behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace machine {

// Notes the group (its leader's id and start time) in the session folder.
void note_guest_group(const std::string& session_dir, pid_t group);
void forget_guest_group(const std::string& session_dir);
// Kills the noted group when its leader is still the process that was
// started then (an id used again is never hit), or, with the leader gone,
// the processes still in the group that started after it; then forgets it.
void end_guest_group(const std::string& session_dir);
// The session's first process (this one), noted at the session's start, so
// that a DOSBox kept between programs can end with it.
void note_session_leader(const std::string& session_dir);
// That process while it runs (its start time still the noted one), else -1.
pid_t session_leader(const std::string& session_dir);
// The start time of a process in clock ticks since boot; 0 when it is gone.
unsigned long long process_start_time(pid_t pid);

// A process as /proc shows it.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    bool zombie = false;
    unsigned long long start = 0; // clock ticks since boot
};
// Every process the system shows.
std::vector<ProcessEntry> list_processes();
// The children of a process, from its threads' lists of children (a
// whole scan of the system where the kernel keeps none).
std::vector<pid_t> children_of(pid_t parent);

} // namespace machine

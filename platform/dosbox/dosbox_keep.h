// A DOSBox kept for the session's next DOS program. Once a run has ended by
// itself, its DOSBox waits in our WAIT.COM, stopped (SIGSTOP: no CPU), its
// owner still watching the session's first process; a record in the session
// folder lets whichever process of the session runs the next DOS program
// find it, give it the next program and let it go on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dosbox {

struct Kept {
    pid_t owner = -1;               // the owner of DOSBox's group (dosbox_process.h)
    unsigned long long started = 0; // its start time, so a reused id is never taken for it
    std::string work;               // its work folder, mounted at work_letter
    char work_letter = 0;
    std::string fingerprint;        // what it was started with (keep_fingerprint)
    std::string mounted;            // the letters the program before had
    std::vector<std::string> names; // the variables the program before was given
    std::string keyboard = "us";    // the layout DOSBox has
    std::string cycles;             // its cycles setting
    std::uint32_t run = 0;          // the number of the run before
};

// What a DOSBox is started with that a kept one must share to serve: the
// emulator found on the PATH (and its file's identity), the library, the
// environment that reaches SDL, where it shows and whether it has sound.
std::string keep_fingerprint(bool sound);
// The session's kept DOSBox when it can serve: its owner is the process that
// was started then and still runs, and DOSBox waits in WAIT.COM (DONE made).
// Any other kept one (crashed, killed, busy, started otherwise) is ended
// here, its work folder removed.
std::optional<Kept> take_kept(const std::string& session_dir, const std::string& fingerprint);
// Notes it for the next program.
void note_kept(const std::string& session_dir, const Kept& kept);
// Kills its group (the owner included), removes its work folder (unless
// the run that found it ended removes it itself), forgets it.
void end_kept(const std::string& session_dir, const Kept& kept, bool remove_work = true);
// Its record removed (its DOSBox has ended).
void forget_kept(const std::string& session_dir);
// SIGSTOP or SIGCONT to every process of its group but the owner (the
// owner's children), which stays awake to end the group when the session's
// first process ends.
void signal_kept(pid_t owner, int signal);
// A descriptor that becomes readable when the session's first process has
// ended, for the owner of a kept DOSBox; -1 when that process cannot be
// named (the DOSBox is then not kept).
int session_lifeline(const std::string& session_dir);

} // namespace dosbox

// DOSBox as a child, owned so that nothing it starts outlives the run: a
// small owner process of ours leads a process group of its own and starts
// the emulator in it; this process is the run's subreaper and ends every
// descendant it still has when the run ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace dosbox {

struct Child {
    pid_t pid = -1;          // the owner: the group's leader, the emulator's parent
    int pidfd = -1;          // readable once the owner has ended
    int lifeline = -1;       // held here; the owner ends the group when it closes
    std::vector<pid_t> kept; // this process's children from before the run
};

// Starts words[0] from the PATH under its owner, with env, in cwd, standard
// descriptors on /dev/null and no other descriptor of this process. The
// emulator dies with its owner, and the owner ends the whole group when
// this process ends however it ends; or, given a lifeline (a descriptor that
// becomes readable when it should: a kept DOSBox's), when that one does.
// pid -1 when it could not start.
Child start_child(const std::vector<std::string>& words, const std::vector<std::string>& env,
                  const std::string& cwd, int lifeline = -1);
// The owner as a child of another process (a kept DOSBox started by an
// earlier program's process): watched by its pidfd, its status unknown.
Child watch_owner(pid_t owner);
// Lets go of a kept DOSBox's owner at the run's end: it stays, this process
// is no subreaper any more.
void release_child(Child& child);
// The emulator's exit status once it has ended, else nothing. Its group may
// still hold processes it left: end_child ends them.
std::optional<int> child_status(const Child& child);
// Asks it to end: SIGTERM to every process of the group (SDL turns it into
// a quit). The owner then stays until all of them have gone.
void ask_end(const Child& child);
// Kills the group, reaps the owner and ends every process the run left
// with this process (those that left the group included).
void end_child(Child& child);

} // namespace dosbox

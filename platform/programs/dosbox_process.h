// DOSBox as a child: a process group of its own that dies with the process
// that started it, and the ways to end it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace dosbox {

struct Child {
    pid_t pid = -1;
    int pidfd = -1; // readable once it has ended
};

// Starts words[0] from the PATH in its own process group, with env, in cwd,
// standard descriptors on /dev/null, and a parent-death signal, so it ends
// when this process does however it ends. pid -1 when it could not start.
Child start_child(const std::vector<std::string>& words, const std::vector<std::string>& env,
                  const std::string& cwd);
// Its exit status once it has ended (reaped), else nothing.
std::optional<int> child_status(Child& child);
// Asks it to end (SIGTERM, which SDL turns into a quit).
void ask_end(const Child& child);
// Kills its group and reaps it.
void kill_child(Child& child);

} // namespace dosbox

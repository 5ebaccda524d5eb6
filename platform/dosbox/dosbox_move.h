// Moving entries from a DOSBox view into a real host folder without ever
// replacing what is there.
#pragma once

#include <functional>
#include <string>

namespace dosbox {

// Renames from to to unless to exists (errno EEXIST then).
bool rename_no_replace(const std::string& from, const std::string& to);

// Moves the regular file from to to: a rename on one file system, else a
// copy (mode and times kept) and the original unlinked. Never replaces to.
bool move_file(const std::string& from, const std::string& to);

// Makes the directory to and moves every regular file and directory of from
// into it; each symlink found is given to on_link with its path and the
// path it should take.
bool move_directory(const std::string& from, const std::string& to,
                    const std::function<void(const std::string&, const std::string&)>& on_link);

// True when no entry of dir has name as its host name or its DOS name in
// any case; the entry called except does not count.
bool name_free(const std::string& dir, bool is_root, const std::string& name,
               const std::string& except = "");

// name when it is free in dir, else the first free name of the machine's
// alias form ("NEW~K3M.TXT") hashed from it; empty when none is found.
std::string free_name(const std::string& dir, bool is_root, const std::string& name);

} // namespace dosbox

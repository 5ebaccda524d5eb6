// What DOSBox is given for one program: the program's place by the
// machine's names, every ready drive mounted at its own letter (as it is, or
// as a view where DOSBox would show a name on the way otherwise than the
// machine does), each drive's current directory, the work folder's letter.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/dosbox/dosbox.h"
#include "platform/dosbox/dosbox_config.h"

namespace dosbox {

// A host folder inside a mapped drive, by the machine's names.
struct Place {
    int drive = -1;
    std::string dos_dir;  // "GAMES\OLD"
    std::string host_dir; // its host folder
};

// The drive and DOS directory of a host folder inside a mapped drive.
std::optional<Place> place_of_host(const std::string& host_dir);
// The DOS name of the entry host_name in place; empty when it has none.
std::string dos_name_in(const Place& place, const std::string& host_name);
// True when a folder on the way from the drive's root at host_root down to
// dos_dir, that directory included, holds an entry whose host name is not
// its own DOS name: DOSBox would name it otherwise.
bool way_needs_view(const std::string& host_root, const std::string& dos_dir);
// The mounts, views, current directories and work letter for a program in
// program_place; views go in the folder views_folder gives (asked only when
// a drive needs a view), the work folder's files are in work_dir. False
// when DOSBox cannot be given them.
bool plan_drives(Plan& plan, const Place& program_place,
                 const std::function<std::string()>& views_folder, const std::string& work_dir);

} // namespace dosbox

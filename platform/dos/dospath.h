// DOS paths on the host: parsing against the session's current drive and
// directory, and finding the host entry behind each 8.3 component.
#pragma once

#include <string>
#include <vector>

namespace dospath {

// The deepest directory part DOS allows after "X:\".
inline constexpr std::size_t max_dir_length = 63;

struct Path {
    int drive = -1;                 // 0 = A:
    std::vector<std::string> parts; // components as the program wrote them, after '.' and '..'
};

// Parses text ("C:\A\B", "..\X", "X", "/a/b", "D:") against the current
// drive and that drive's current directory. False for an unmapped drive
// letter or a malformed path (empty component names are dropped; a
// component that is no valid 8.3 name is malformed). ".." stops at the root.
bool parse(const char* text, Path& out);

// "C:\GAMES\PLAY.EXE", upper case; "C:\" for the root.
std::string dos_text(const Path& path);
// The directory part without drive and leading '\' ("GAMES\OLD").
std::string dir_text(const Path& path);

enum class Found {
    entry,        // host_path names the existing entry
    missing_leaf, // parent exists; host_path is where a new entry would be made
    missing_dir,  // a directory on the way is missing or not a directory
};

struct Located {
    Found found = Found::missing_dir;
    std::string host_path;  // for missing_leaf: parent host dir + '/' + the leaf as written
    std::string parent_dir; // host directory holding the leaf ("" for missing_dir)
};

// Finds the host entry: every component is matched by DOS name, whatever
// its case and whether the host name is an alias. The root of a drive is
// Found::entry with its host directory. Needs the drive ready: calls
// critical::ensure_ready first (which may throw critical::HardFail).
Located locate(const Path& path);

} // namespace dospath

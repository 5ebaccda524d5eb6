// Drives shown to DOSBox as views: a tree of folders from a drive's root
// down to the directories a program needs, each holding a link named by the
// machine's DOS name for every entry the machine lists there, so that DOSBox
// sees the machine's names on the whole way. What a program creates,
// deletes or renames in a view is carried into the real folders afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosbox {

// A drive to show as a view: its letter, its host folder, the DOS
// directories whose way must carry the machine's names ("GAMES\SOME~A1D"),
// and the view's folder (what DOSBox mounts at the letter).
struct ViewPlan {
    char letter = 'C';
    std::string host_root;
    std::vector<std::string> ways;
    std::string folder;
};

// One link of a level: the DOS name it has in the view and where its host
// name starts in the level's host_names.
struct ViewLink {
    char dos_name[13];
    std::uint32_t host_name = 0;
};

// One folder of a view: a folder on the way, or an empty host folder beside
// it (an empty folder of the view, so that RD works).
struct ViewLevel {
    std::string folder;   // in the view
    std::string host_dir; // the real folder
    std::string shown;    // its DOS path for messages, "D:\GAMES\"
    bool is_root = false; // host_dir is a drive's root
    bool empty = false;   // an empty host folder, not on the way
    int parent = -1;      // the level holding it
    char dos_name[13] = {};
    int watch = -1;
    std::vector<ViewLink> links; // sorted by DOS name
    std::string host_names;      // the links' host names, each ended by a NUL
    const char* host_name(const ViewLink& link) const {
        return host_names.c_str() + link.host_name;
    }
};

// The views of one run, and what the program did in them as it did it.
struct Views {
    std::string folder; // holds every view of the run and their record
    std::vector<ViewLevel> levels;
    long long made_ns = 0; // when the views were made: an entry born later is another's
    int events = -1;       // inotify on the levels: DEL told from a move out of the view
    Views() = default;
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;
    ~Views();
};

// Makes the views of the plans under folder (made here, private; each
// plan's folder inside it) and notes them there for the sweep; owner is the
// session folder whose end lets the sweep take them. False when a view
// could not be made.
bool make_views(const std::string& folder, const std::string& owner,
                const std::vector<ViewPlan>& plans, Views& views);
// Brings what DOSBox changed in the views into the real folders: new files
// and directories moved in, deletions, renames; a name that is the
// machine's alias of a host name that is gone (deleted by the program
// included) goes back under that host name. The console lines that say what
// could not be done as asked.
std::vector<std::string> carry_back(Views& views);
// Removes the views' folder.
void remove_views(const Views& views);
// The views a run left in folder, as its record notes them; what their
// links stand for is read from the real folders. Deletions are not known.
bool load_views(const std::string& folder, Views& views);
// Carries back the views a run left in folder and removes it; the lines said.
std::vector<std::string> carry_back_left(const std::string& folder);
// The session folder a views' folder belongs to, as noted there.
std::string views_owner(const std::string& folder);

// The folder for this session's views: in the machine's state folder
// ($XDG_STATE_HOME/roamer, else ~/.local/state/roamer) when it is this
// user's own, else in the session folder. Empty when there is none.
std::string views_folder(const std::string& session_dir);
// Carries back and removes the views that sessions no longer running left
// in the state folder; the lines said go to the trace.
void sweep_views();

} // namespace dosbox

// Where views live, and the sweep of views that a killed session left. The
// view tree can be large (a link for every entry of a home folder), so it
// lives on disk in the machine's state folder, not in the runtime folder,
// which is small and in memory. Only this user's own private folders are
// used or swept, and nothing is followed out of them: the record of a view
// names the real folders, its links only pick entries in them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dosbox/dosbox.h"
#include "platform/dosbox/dosbox_config.h"
#include "platform/dosbox/dosbox_view.h"
#include "platform/session/session_folders.h"
#include "platform/session/trace.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

// A views' folder without its owner noted yet may be one being made now.
constexpr time_t unowned_grace_s = 60;

bool private_folder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}

// This user's, and no one else may write into it.
bool own_folder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string state_root() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return std::string(state) + "/roamer";
    const char* home = std::getenv("HOME");
    std::error_code error;
    if (home && *home == '/' && fs::is_directory(home, error))
        return std::string(home) + "/.local/state/roamer";
    return "";
}

// $STATE/roamer/views, made when missing; empty when it is not ours alone.
std::string state_views(bool make) {
    std::string root = state_root();
    if (root.empty()) return "";
    std::string views = root + "/views";
    if (make) {
        std::error_code ignored;
        fs::create_directories(fs::path(root).parent_path(), ignored);
        ::mkdir(root.c_str(), 0700);
        if (own_folder(root)) ::mkdir(views.c_str(), 0700);
    }
    return own_folder(root) && private_folder(views) ? views : "";
}

bool recently_changed(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_mtime + unowned_grace_s > ::time(nullptr);
}

// One folder of views whose session is gone: carried back, then removed.
void sweep_folder(const std::string& folder) {
    if (!private_folder(folder)) return;
    std::string owner = views_owner(folder);
    if (owner.empty() ? recently_changed(folder) : machine::session_alive(owner)) return;
    int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0) return;
    // Another session sweeping at the same time takes it first.
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
        for (const std::string& line : carry_back_left(folder))
            machine::trace_event("views left by " + owner + ": " + line);
    }
    ::close(lock);
}

} // namespace

std::vector<std::string> carry_back_left(const std::string& folder) {
    std::vector<std::string> said;
    {
        Views views;
        if (load_views(folder, views)) said = carry_back(views);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return said;
}

std::string views_folder(const std::string& session_dir) {
    std::string name = fs::path(session_dir).filename().string();
    if (name.empty() || name == "." || name == "..") return "";
    std::string views = state_views(true);
    if (!views.empty() && batch_safe(views)) return views + "/" + name;
    return session_dir.empty() ? "" : session_dir + "/views";
}

void sweep_views() {
    std::string views = state_views(false);
    if (views.empty()) return;
    DIR* listing = ::opendir(views.c_str());
    if (!listing) return;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") folders.push_back(views + "/" + name);
    }
    ::closedir(listing);
    for (const std::string& folder : folders) sweep_folder(folder);
}

} // namespace dosbox

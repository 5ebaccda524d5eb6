// The drives of a DOSBox run, worked out afresh for each program from the
// machine's drives and the session's current directories.
#include "platform/dosbox/dosbox_plan.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/base/text_case.h"
#include "platform/dos/critical.h"
#include "platform/dos/names.h"
#include "platform/session/machine.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

// Case is ignored, so a host file "readme.txt" listed as README.TXT has its own name, while one
// listed under an alias does not.
bool own_name(const names::Entry& entry) {
    return text::equal_ignoring_case(std::string_view(entry.host_name), entry.dos_name);
}

// A dir of "/" is dropped first, so the result is "/games" and not "//games".
std::string joined(const std::string& dir, std::string_view name) {
    return (dir == "/" ? "" : dir) + "/" + std::string(name);
}

} // namespace

// The mapped drive with the longest matching root wins, then the rest of the path is translated
// one part at a time through the directory listings. With C: at /data and D: at /data/games,
// /data/games/old becomes D: and the DOS name of "old". Nothing is returned when no mapped drive
// holds the folder, or when a part on the way cannot be listed or has no entry.
std::optional<Place> place_of_host(const std::string& host_dir) {
    Place best;
    std::size_t best_length = 0;
    for (int d = 0; d < 26; ++d) {
        const machine::Drive& drive = machine::config.drives[d];
        std::string root = drive.host_dir == "/" ? "" : drive.host_dir;
        // The slash after the root keeps /data from claiming /database; a root of "/" was emptied
        // above so that the same test works for it.
        if (!drive.mapped || (host_dir != drive.host_dir && !host_dir.starts_with(root + "/")))
            continue;
        // Strictly longer, so of two drives on the same folder the lower letter stays.
        if (best.drive < 0 || root.size() > best_length) {
            best.drive = d;
            best_length = root.size();
        }
    }
    if (best.drive < 0) return std::nullopt;
    std::string parent = machine::config.drives[best.drive].host_dir;
    fs::path relative = fs::path(host_dir).lexically_relative(parent);
    for (const fs::path& part : relative) {
        // The relative path is "." when host_dir is the drive's root itself; dos_dir then stays
        // empty, which also marks the root for read_directory.
        if (part == ".") continue;
        const names::Directory* dir = names::read_directory(parent, best.dos_dir.empty());
        if (!dir) return std::nullopt;
        const names::Entry* found = nullptr;
        for (const names::Entry& entry : dir->entries)
            if (entry.host_name == part.string()) found = &entry;
        if (!found) return std::nullopt;
        best.dos_dir += (best.dos_dir.empty() ? "" : "\\") + std::string(found->dos_name);
        parent = joined(parent, part.string());
    }
    best.host_dir = host_dir;
    return best;
}

std::string dos_name_in(const Place& place, const std::string& host_name) {
    const names::Directory* dir = names::read_directory(place.host_dir, place.dos_dir.empty());
    if (!dir) return "";
    for (const names::Entry& entry : dir->entries)
        if (entry.host_name == host_name) return entry.dos_name;
    return "";
}

bool way_needs_view(const std::string& host_root, const std::string& dos_dir) {
    std::string host = host_root;
    std::size_t at = 0;
    for (bool root = true;; root = false) {
        const names::Directory* dir = names::read_directory(host, root);
        if (!dir) return false;
        for (const names::Entry& entry : dir->entries)
            if (!own_name(entry)) return true;
        while (at < dos_dir.size() && dos_dir[at] == '\\') ++at;
        if (at >= dos_dir.size()) return false;
        std::size_t end = std::min(dos_dir.find('\\', at), dos_dir.size());
        const names::Entry* next =
            names::find(*dir, std::string_view(dos_dir).substr(at, end - at));
        // A name that is not listed, or is no directory, ends the walk: the folders read so far
        // needed no view.
        if (!next || next->d_type != DT_DIR) return false;
        host = joined(host, next->host_name);
        at = end;
    }
}

// The plan is filled as the loop goes, so after false it may hold some of the mounts and views and
// must not be run.
bool plan_drives(Plan& plan, const Place& program_place,
                 const std::function<std::string()>& views_folder, const std::string& work_dir) {
    std::string views;
    std::array<bool, 26> used{};
    // Drives skipped below count as used too, so that work_letter sees the letter of a mapped
    // drive that is not ready as taken.
    for (int d = 0; d < 26; ++d) used[d] = machine::config.drives[d].mapped;
    plan.work = work_letter(used, machine::config.lastdrive);
    int current = machine::state.current_drive;
    if (plan.work == 0 || current < 0 || current >= 26) return false;
    bool current_mounted = false;
    for (int d = 0; d < 26; ++d) {
        const machine::Drive& drive = machine::config.drives[d];
        // A skipped drive is simply absent from DOSBox, unless it is the current one:
        // current_mounted then stays false and the whole plan fails.
        if (!drive.mapped || !critical::drive_ready(d) || !batch_safe(drive.host_dir)) continue;
        char letter = static_cast<char>('A' + d);
        const std::string& directory = machine::state.cwd[d];
        // The program's own directory can differ from the drive's current one, and either way
        // alone is enough to need a view.
        std::vector<std::string> ways{directory};
        if (program_place.drive == d && program_place.dos_dir != directory)
            ways.push_back(program_place.dos_dir);
        bool view = false;
        for (const std::string& way : ways) view = view || way_needs_view(drive.host_dir, way);
        if (view) {
            // The folder is asked for at the first drive that needs it and shared by later ones,
            // each in a subfolder named by its letter.
            if (views.empty()) views = views_folder();
            if (views.empty()) return false;
            std::string folder = views + "/" + letter;
            plan.views.push_back({letter, drive.host_dir, ways, folder});
            plan.mounts.push_back({letter, folder, drive.removable});
        } else {
            plan.mounts.push_back({letter, drive.host_dir, drive.removable});
        }
        // The current drive's directory goes into plan.directory below; another drive is listed
        // only when it is not at its root.
        if (d == current)
            current_mounted = true;
        else if (!directory.empty())
            plan.directories.push_back({letter, directory});
    }
    plan.mounts.push_back({plan.work, work_dir, false});
    plan.drive = static_cast<char>('A' + current);
    plan.directory = machine::state.cwd[current];
    return current_mounted;
}

} // namespace dosbox

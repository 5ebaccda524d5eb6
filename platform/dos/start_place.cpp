// Choosing the start drive and directory of a new session.
#include "platform/dos/start_place.h"

#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/dos/dospath.h"
#include "platform/dos/names.h"

namespace start_place {
namespace {

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    // When realpath fails, for instance on a directory that does not exist, the path is kept as
    // written and compared in that form.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The part of path below root ("a/b"), or nothing when root does not hold it.
bool below(const std::string& root, const std::string& path, std::string& rest) {
    // The root "/" needs its own case because it already ends in the slash looked for further
    // down: with "/home" that test would find 'h' and refuse.
    if (root == "/") {
        rest = path.substr(1);
        return path.starts_with('/');
    }
    if (!path.starts_with(root)) return false;
    if (path.size() == root.size()) {
        rest.clear();
        return true;
    }
    // A shared beginning is not enough: "/dos/c" must not hold "/dos/cab", so the next character
    // has to be a slash.
    if (path[root.size()] != '/') return false;
    rest = path.substr(root.size() + 1);
    return true;
}

// The DOS directory text for host components under host_root; false when a
// component has no DOS name.
bool dos_dir_of(const std::string& host_root, std::string_view rest, std::string& dir) {
    std::string host_dir = host_root;
    dir.clear();
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string component(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Doubled or trailing slashes give empty components, which name no directory.
        if (component.empty()) continue;
        // Until the first component is added dir is empty, so the second argument is true just for
        // the drive's root.
        const names::Directory* listing = names::read_directory(host_dir, dir.empty());
        if (!listing) return false;
        const names::Entry* found = nullptr;
        for (const names::Entry& entry : listing->entries)
            if (entry.host_name == component) found = &entry;
        if (!found) return false;
        dir += (dir.empty() ? "" : "\\") + std::string(found->dos_name);
        // Both paths grow in step: dir by the DOS name, host_dir by the host name, which is what
        // the next listing is read from.
        host_dir += (host_dir == "/" ? "" : "/") + component;
    }
    return true;
}

} // namespace

Place find(const machine::Config& config, const std::string& host_cwd) {
    int best = -1;
    std::size_t best_length = 0;
    std::string best_rest;
    for (int drive = 0; drive < 26; ++drive) {
        if (!config.drives[drive].mapped) continue;
        std::string root = real_path(config.drives[drive].host_dir);
        std::string rest;
        if (!below(root, host_cwd, rest)) continue;
        if (best >= 0 && root.size() <= best_length) continue;
        best = drive;
        best_length = root.size();
        best_rest = rest;
    }
    if (best < 0) return {};
    Place place{best, ""};
    std::string dir;
    if (dos_dir_of(config.drives[best].host_dir, best_rest, dir) &&
        dir.size() <= dospath::max_dir_length)
        place.dir = dir;
    return place;
}

} // namespace start_place

// DOS paths: parsed against the session's current drive and directory, then
// followed component by component through the drive's host folder by DOS
// name, so an existing entry is found whatever its case or alias.
#include "platform/dos/dospath.h"

#include <dirent.h>

#include "platform/base/text_case.h"
#include "platform/dos/critical.h"
#include "platform/dos/names.h"
#include "platform/session/machine.h"

namespace dospath {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Applies one component; false when it is no valid 8.3 name.
bool apply(std::string component, std::vector<std::string>& parts) {
    if (component == ".") return true;
    // At the root there is nothing to drop, so "..\..\X" from a shallow directory still ends at X.
    if (component == "..") {
        if (!parts.empty()) parts.pop_back();
        return true;
    }
    // "NAME." is DOS's spelling of a name without extension.
    if (component.size() > 1 && component.back() == '.' &&
        component.find('.') + 1 == component.size())
        component.pop_back();
    // "A.B." keeps its last dot, since only a name whose first dot is also its last loses it, and
    // is refused here.
    if (!names::valid_83(component)) return false;
    parts.push_back(std::move(component));
    return true;
}

bool apply_all(const char* text, std::vector<std::string>& parts) {
    std::string component;
    // The NUL ends a component just as a separator does, so the last one is applied before the
    // loop returns. Doubled separators leave an empty component, which is skipped.
    for (const char* at = text;; ++at) {
        if (*at != '\0' && !is_separator(*at)) {
            component += *at;
            continue;
        }
        if (!component.empty() && !apply(component, parts)) return false;
        component.clear();
        if (*at == '\0') return true;
    }
}

int drive_of_letter(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

// Upper case is applied only in this text. The parts stay as the program wrote them, and locate
// uses that spelling for a new entry.
std::string joined(const Path& path, const char* before) {
    std::string joined_text = before;
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        if (i > 0) joined_text += '\\';
        joined_text += text::upper(path.parts[i]);
    }
    return joined_text;
}

std::string host_child(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

} // namespace

// out is assigned only on success, so a failed parse leaves the caller's path untouched.
bool parse(const char* text, Path& out) {
    if (text == nullptr || *text == '\0') return false;
    Path path;
    path.drive = machine::state.current_drive;
    // "D:" alone leaves an empty rest, which then resolves to the current directory of D:.
    if (text[0] != '\0' && text[1] == ':') {
        path.drive = drive_of_letter(text[0]);
        if (path.drive < 0) return false;
        text += 2;
    }
    if (path.drive < 0 || path.drive >= 26 || !machine::config.drives[path.drive].mapped)
        return false;
    // A relative path starts from the drive's current directory, so ".." can climb out of it: with
    // GAMES\OLD current, "..\X" gives GAMES, then X. A leading separator skips this step.
    if (!is_separator(*text) && !apply_all(machine::state.cwd[path.drive].c_str(), path.parts))
        return false;
    if (!apply_all(text, path.parts)) return false;
    out = std::move(path);
    return true;
}

std::string dos_text(const Path& path) {
    std::string drive = {static_cast<char>('A' + path.drive), ':', '\\'};
    return joined(path, drive.c_str());
}

std::string dir_text(const Path& path) {
    return joined(path, "");
}

Located locate(const Path& path) {
    // This may throw HardFail, and it comes before any host directory is read.
    critical::ensure_ready(path.drive);
    Located located;
    std::string host = machine::config.drives[path.drive].host_dir;
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        bool last = i + 1 == path.parts.size();
        const names::Directory* directory = names::read_directory(host, i == 0);
        const names::Entry* entry = directory ? names::find(*directory, path.parts[i]) : nullptr;
        if (entry == nullptr) {
            // An empty Located means missing_dir. A directory that gave no listing ends here even
            // for the last component, so no caller tries to create an entry in it.
            if (!last || directory == nullptr) return {};
            return {Found::missing_leaf, host_child(host, path.parts[i]), host};
        }
        // Only a directory can be walked through: C:\A.TXT\B ends here when A.TXT is a file.
        if (!last && entry->d_type != DT_DIR) return {};
        located.parent_dir = host;
        // The walk goes on with the host's own spelling, not the program's, so a name matched by
        // alias or in another case leads to the real entry. For a drive's root the loop never
        // runs, and parent_dir stays empty.
        host = host_child(host, entry->host_name);
    }
    located.found = Found::entry;
    located.host_path = host;
    return located;
}

} // namespace dospath

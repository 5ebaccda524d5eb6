// Finding the program file of a command: the current directory, then each
// PATH entry; a name without extension tries .COM, .EXE and .BAT in turn.
#include "platform/base/text_case.h"
#include "platform/command/shell.h"

namespace command {

namespace {

// Turns a typed command name into the full path of a file that can be run. find_program tries the
// name as given, then each PATH directory if the name has no place of its own, and find_in settles
// the extension for each candidate. The order of this array is the precedence inside one
// directory; an earlier directory still wins, even with a .BAT against a later .COM.
constexpr const char* program_extensions[] = {".COM", ".EXE", ".BAT"};

std::string extension_of(const std::string& name) {
    std::size_t slash = name.find_last_of("\\/:");
    std::size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a directory: "C:\V1.0\GAME" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return text::upper(name.substr(dot));
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '\\' || dir.back() == '/' || dir.back() == ':')
        return dir + name;
    return dir + "\\" + name;
}

std::vector<std::string> path_entries(const Shell& shell) {
    std::vector<std::string> entries;
    std::string path = env_get(shell, "PATH"), entry;
    // The added ';' closes the last entry, which would otherwise be lost. Empty entries are
    // skipped.
    for (char c : path + ";") {
        if (c != ';') {
            entry += c;
            continue;
        }
        if (!entry.empty()) entries.push_back(entry);
        entry.clear();
    }
    return entries;
}

// The program file in one place, or "".
std::string find_in(Shell& shell, const std::string& candidate) {
    std::string extension = extension_of(candidate);
    if (!extension.empty()) {
        // A name with any other extension is not found, even if the file exists, and no second
        // extension is tried after it.
        bool runnable = false;
        for (const char* e : program_extensions) runnable = runnable || extension == e;
        return runnable && shell.services.file_exists(candidate) ? candidate : "";
    }
    for (const char* e : program_extensions)
        if (shell.services.file_exists(candidate + e)) return candidate + e;
    return "";
}

} // namespace

bool is_batch_name(const std::string& path) {
    return extension_of(path) == ".BAT";
}

std::string find_program(Shell& shell, const std::string& name) {
    // file_exists accepts wildcards, so a pattern would otherwise pass for a program.
    if (name.empty() || name.find_first_of("*?") != std::string::npos) return "";
    std::string found = find_in(shell, name);
    bool has_place = name.find_first_of("\\/:") != std::string::npos;
    if (found.empty() && !has_place)
        for (const std::string& dir : path_entries(shell)) {
            found = find_in(shell, join(dir, name));
            if (!found.empty()) break;
        }
    return found.empty() ? "" : shell.services.full_path(found);
}

} // namespace command

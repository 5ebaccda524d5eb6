// The current drive and each drive's current directory, as DOS keeps them,
// and making and removing directories.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/names.h"
#include "platform/dos_calls.h"
#include "platform/session/machine.h"

namespace dos {
namespace {

bool drive_mapped(int drive) {
    // The range test comes first so that drives[] is never indexed out of bounds: setdisk passes
    // the program's number unchecked, and getcurdir can pass a negative one.
    return drive >= 0 && drive < 26 && machine::config.drives[drive].mapped;
}

bool is_host_directory(const std::string& host_path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts as one.
    return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Parses and locates; false when the path is malformed or its drive failed.
bool find_path(const char* text, dospath::Path& path, dospath::Located& located) {
    if (!dospath::parse(text, path)) return false;
    try {
        // locate checks the drive first and may run the program's handler or the prompt. HardFail
        // stops here, so callers just see false and return -1.
        located = dospath::locate(path);
    } catch (const critical::HardFail&) {
        return false;
    }
    return true;
}

bool deeper_than_dos_allows(const dospath::Path& path) {
    // 63 characters pass and 64 are refused, which keeps what chdir stores within getcurdir's
    // 64-byte result.
    return dospath::dir_text(path).size() > dospath::max_dir_length;
}

// DOS refuses to remove a drive's current directory (or one holding it).
bool holds_current_directory(const dospath::Path& path) {
    std::string dir = dospath::dir_text(path);
    const std::string& current = machine::state.cwd[path.drive];
    // The added backslash limits the match to whole components: with GAMES\OLD current, GAMES is
    // refused but GAM is not.
    return current == dir || current.starts_with(dir + "\\");
}

} // namespace

int getdisk() {
    return machine::state.current_drive;
}

int setdisk(int drive) {
    // An unmapped drive leaves the current one as it was. The result is the same either way, so
    // only getdisk shows whether the switch happened.
    if (drive_mapped(drive)) machine::state.current_drive = drive;
    return machine::config.lastdrive;
}

int chdir(const char* text) {
    dospath::Path path;
    dospath::Located located;
    if (!find_path(text, path, located) || deeper_than_dos_allows(path)) return -1;
    if (located.found != dospath::Found::entry || !is_host_directory(located.host_path)) return -1;
    // Only the directory of the path's own drive changes: chdir to D:\X while on C: leaves C:
    // current. The text is kept without drive letter or leading backslash, which getcwd puts back.
    machine::state.cwd[path.drive] = dospath::dir_text(path);
    return 0;
}

char* getcwd(char* buffer, int size) {
    const int drive = machine::state.current_drive;
    std::string text = {static_cast<char>('A' + drive), ':', '\\'};
    text += machine::state.cwd[drive];
    // The text needs one more byte for its terminator: C:\GAMES is 8 characters and takes a size
    // of at least 9. A negative size is refused before the cast would turn it into a huge one.
    if (buffer == nullptr || size < 0 || text.size() >= static_cast<std::size_t>(size))
        return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

int getcurdir(int drive, char* directory) {
    // Here 0 means the current drive and 1 is A:, while getdisk and setdisk count from 0 for A:.
    int index = drive == 0 ? machine::state.current_drive : drive - 1;
    if (!drive_mapped(index) || directory == nullptr) return -1;
    // The directory part never exceeds 63 characters: it fits DOS's 64 bytes.
    const std::string& current = machine::state.cwd[index];
    std::size_t length = std::min(current.size(), dospath::max_dir_length);
    std::memcpy(directory, current.data(), length);
    directory[length] = '\0';
    return 0;
}

int mkdir(const char* text) {
    dospath::Path path;
    dospath::Located located;
    if (!find_path(text, path, located) || deeper_than_dos_allows(path)) return -1;
    // An existing entry of that DOS name, in whatever case, or a missing parent is refused here.
    if (located.found != dospath::Found::missing_leaf) return -1;
    names::note_change();
    return ::mkdir(located.host_path.c_str(), 0777) == 0 ? 0 : -1;
}

int rmdir(const char* text) {
    dospath::Path path;
    dospath::Located located;
    // A path without parts is the root of a drive, which cannot be removed.
    if (!find_path(text, path, located) || path.parts.empty()) return -1;
    // The check uses the path's own drive, so a directory that is current on a drive other than
    // the current one is kept too.
    if (located.found != dospath::Found::entry || holds_current_directory(path)) return -1;
    names::note_change();
    return ::rmdir(located.host_path.c_str()) == 0 ? 0 : -1;
}

} // namespace dos

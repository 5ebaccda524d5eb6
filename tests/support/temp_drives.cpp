/*
 * Gives a test its own DOS drives by pointing the global machine configuration at folders under a
 * fresh temporary root. The constructor makes the root, resets the globals and maps C:, and the
 * other methods turn a drive letter into a path below that root. Because the configuration, state
 * and name cache are global, two of these fixtures must not be alive at once.
 */
#include "tests/support/temp_drives.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/dos/names.h"
#include "platform/session/machine.h"

namespace testsupport {
namespace {

void reset_machine() {
    machine::config = machine::Config{};
    machine::state = machine::State{};
    names::clear_cache();
}

// Tests may leave folders without permissions; give them back to remove them.
void make_removable(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The root comes first, since it cannot be listed without permissions.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Each folder gets its permissions before increment() steps into it. Symbolic links are
        // passed over because the change would reach their target, perhaps outside the root.
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
}

} // namespace

TempDrives::TempDrives() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "roamer-drives-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // Must come before map(), or the reset would wipe the mapping of C: again.
    reset_machine();
    map('C');
}

TempDrives::~TempDrives() {
    reset_machine();
    make_removable(root_);
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, error);
}

std::filesystem::path TempDrives::host(char letter) const {
    // Setting bit 0x20 makes an ASCII letter lower case: 'C' (0x43) becomes 'c' (0x63).
    char lower = static_cast<char>(letter | 0x20);
    return root_ / std::string(1, lower);
}

std::filesystem::path TempDrives::map(char letter, bool removable, bool create) {
    std::filesystem::path folder = host(letter);
    if (create) std::filesystem::create_directories(folder);
    // Drives count from A: as 0, so C: is 2 in either case. The letter must be A to Z.
    int drive = (letter | 0x20) - 'a';
    machine::config.drives[drive] = {true, removable, folder.string()};
    return folder;
}

std::filesystem::path TempDrives::file(char letter, const std::string& relative,
                                       const std::string& bytes) {
    std::filesystem::path path = host(letter) / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::filesystem::path TempDrives::dir(char letter, const std::string& relative) {
    std::filesystem::path path = host(letter) / relative;
    std::filesystem::create_directories(path);
    return path;
}

} // namespace testsupport

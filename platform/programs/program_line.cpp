/*
 * Turns the configured emulator line into an argument vector, and tests whether that vector's
 * first word could be started. run_dos_binary calls the two in that order, so a bad setting is
 * reported with a reason before anything is spawned.
 */
#include "platform/programs/program_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/base/host_io.h"

namespace programs {

std::vector<std::string> emulator_line(const std::string& emulator, const std::string& host_program,
                                       const std::vector<std::string>& args) {
    std::vector<std::string> words;
    bool placed_program = false, placed_args = false;
    std::istringstream tokens(emulator);
    for (std::string token; tokens >> token;) {
        // Only a whole token is replaced: "run={program}" stays as written, and the program is
        // then appended at the end. Values go in after the split, so a path with blanks remains
        // one word.
        if (token == "{program}") {
            words.push_back(host_program);
            placed_program = true;
        } else if (token == "{args}") {
            words.insert(words.end(), args.begin(), args.end());
            placed_args = true;
        } else {
            words.push_back(token);
        }
    }
    if (!placed_program) words.push_back(host_program);
    if (!placed_args) words.insert(words.end(), args.begin(), args.end());
    return words;
}

std::string emulator_fault(const std::string& command) {
    // A name without a slash is searched for, matching spawn_and_wait's choice of posix_spawnp.
    if (command.find('/') == std::string::npos)
        return host_io::find_on_path(command).empty() ? "is not on the PATH" : "";
    struct stat info;
    if (::stat(command.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR
                   ? "is missing"
                   : std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "is a folder";
    if (!S_ISREG(info.st_mode) || ::access(command.c_str(), X_OK) != 0) return "is not executable";
    return "";
}

} // namespace programs

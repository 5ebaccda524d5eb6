// DIR: the header, the entries (long or /W) and the totals.
#include <sys/statvfs.h>

#include <cctype>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"
#include "platform/command/dir_format.h"
#include "platform/dos/dospath.h"
#include "platform/dos_values.h"
#include "platform/session/machine.h"

namespace command {

namespace {

// Prints a directory listing in the DOS layout. The words of the command become a DirRequest, its
// pattern is widened into one findfirst can search, and the place in that pattern supplies the
// drive and directory of the header. The records are gathered before any entry is printed, since
// the column layout and the totals need the whole set. A bad switch, a bad drive or an empty
// search prints one line and ends the command.
struct DirRequest {
    std::string pattern = "*.*";
    bool wide = false;
    bool bad_switch = false;
};

// The last word that is no switch becomes the pattern. /P is accepted but sets nothing.
DirRequest parse_request(const Simple& command) {
    DirRequest request;
    for (const std::string& word : command.args) {
        if (word.size() == 2 && word[0] == '/') {
            char option = text::ascii_upper(word[1]);
            request.wide = request.wide || option == 'W';
            request.bad_switch = request.bad_switch || (option != 'W' && option != 'P');
        } else {
            request.pattern = word;
        }
    }
    return request;
}

// "GAMES" names a directory: its entries; "PLAY" is "PLAY.*", as DOS takes it.
std::string search_pattern(const std::string& pattern) {
    if (is_directory(pattern)) return join_place(pattern, "*.*");
    std::string name = pattern.substr(place_of(pattern).size());
    // Nothing follows the place, as in "C:", so everything there is listed.
    if (name.empty()) return pattern + "*.*";
    if (name.find('.') == std::string::npos) return pattern + ".*";
    return pattern;
}

// The drive counts from 0 for A. An unmapped drive or a failed host call gives 0, which DIR then
// prints as the free space.
unsigned long long bytes_free(int drive) {
    struct statvfs info {};
    if (drive < 0 || drive >= 26 || !machine::config.drives[drive].mapped) return 0;
    if (::statvfs(machine::config.drives[drive].host_dir.c_str(), &info) != 0) return 0;
    // Blocks are widened before multiplying so that large disks don't overflow: 1000 blocks of
    // 4096 give 4096000 bytes.
    return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
}

} // namespace

void cmd_dir(Shell& shell, const Simple& command) {
    DirRequest request = parse_request(command);
    if (request.bad_switch) {
        say_line(shell, "Invalid switch");
        return;
    }
    std::string pattern = search_pattern(request.pattern);
    dospath::Path place;
    std::string place_text = place_of(pattern);
    if (!dospath::parse(place_text.empty() ? "." : place_text.c_str(), place)) {
        say_line(shell, "Invalid drive specification");
        return;
    }
    std::string directory = dospath::dos_text(place);
    // "C:\" is three characters long and keeps its backslash, while "C:\GAMES\" loses the last
    // one.
    if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
    say_line(shell, std::string(" Volume in drive ") + directory[0] + " has no label");
    say_line(shell, " Directory of " + directory);
    say_line(shell, "");
    std::vector<dos::ffblk> entries;
    dos::ffblk block{};
    // The attribute adds directories to the ordinary files. findnext refills the same block, so
    // each record is copied before the next call.
    for (int found = dos::findfirst(pattern.c_str(), &block, dos_values::attr_direc); found == 0;
         found = dos::findnext(&block))
        entries.push_back(block);
    if (entries.empty()) {
        say_line(shell, "File not found");
        return;
    }
    unsigned long long bytes = 0;
    for (const dos::ffblk& entry : entries)
        bytes += static_cast<unsigned long long>(entry.ff_fsize);
    if (request.wide)
        say(shell, wide_listing(entries));
    else
        for (const dos::ffblk& entry : entries) say_line(shell, dir_entry_line(entry));
    // The count takes in directories as well as files.
    say(shell, dir_summary(entries.size(), bytes, bytes_free(place.drive)));
}

} // namespace command

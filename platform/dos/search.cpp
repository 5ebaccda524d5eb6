// findfirst and findnext over a directory's DOS names. The search itself
// lives in the ffblk (directory, pattern template, attribute, next index);
// the process only remembers where the last searched directory is on the
// host, so findnext costs no path walk while the names stay cached.
//
// A findnext that goes on in the directory findfirst opened checks the
// drive's own flags (mapped, not ejected) but does not ask the host whether
// the drive's folder is still there: the open directory answers that. When
// an entry cannot be looked at, the drive is checked in full before the
// entry counts as vanished, so a drive that went away mid-search still
// raises its critical error.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/dos/attributes.h"
#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/names.h"
#include "platform/dos/wildcard.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/session/machine.h"

namespace dos {
namespace {

namespace values = dos_values;

// Where the last searched directory is on the host.
struct SearchedDirectory {
    std::string dos_dir; // as in ff_reserved_dir
    std::string host_dir, parent_host_dir;
    std::string entry_path; // host_dir + "/", then an entry's host name
    int drive = 0;
    int fd = -1;
    const names::Directory* listing = nullptr;
    std::uint64_t generation = 0;
};
SearchedDirectory searched;

void forget_searched() {
    if (searched.fd >= 0) ::close(searched.fd);
    searched = SearchedDirectory{};
}

bool open_searched(const char* dos_dir) {
    forget_searched();
    dospath::Path path;
    if (!dospath::parse(dos_dir, path)) return false;
    dospath::Located located = dospath::locate(path);
    if (located.found != dospath::Found::entry) return false;
    const names::Directory* listing = names::read_directory(located.host_path, path.parts.empty());
    if (listing == nullptr) return false;
    searched.fd = ::open(located.host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (searched.fd < 0) return false;
    searched.dos_dir = dos_dir;
    searched.drive = path.drive;
    searched.host_dir = located.host_path;
    searched.entry_path = located.host_path + "/";
    searched.parent_host_dir = located.parent_dir;
    searched.listing = listing;
    searched.generation = names::cache_generation();
    return true;
}

// findnext keeps to the record findfirst read while nothing replaced it.
bool reuse_searched(const char* dos_dir) {
    return searched.listing != nullptr && searched.generation == names::cache_generation() &&
           searched.dos_dir == dos_dir;
}

void set_clock(std::tm& t, int year, int month, int day, int hour, int minute, int second) {
    t.tm_year = year;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
}

void pack_time(std::time_t when, ffblk& block) {
    std::tm local{};
    localtime_r(&when, &local);
    // DOS dates run from 1980 to 2107; times outside are clamped to them.
    if (local.tm_year < 80) set_clock(local, 80, 0, 1, 0, 0, 0);
    if (local.tm_year > 207) set_clock(local, 207, 11, 31, 23, 59, 59);
    block.ff_ftime =
        static_cast<unsigned>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    block.ff_fdate =
        static_cast<unsigned>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

void report(ffblk& block, const char* name, int attrib, const struct stat& st) {
    std::strncpy(block.ff_name, name, sizeof block.ff_name - 1);
    block.ff_name[sizeof block.ff_name - 1] = '\0';
    block.ff_attrib = static_cast<char>(attrib);
    block.ff_fsize = (attrib & values::attr_direc) ? 0 : static_cast<long>(st.st_size);
    pack_time(st.st_mtime, block);
}

wildcard::Template pattern_of(const ffblk& block) {
    wildcard::Template pattern;
    std::memcpy(&pattern, block.ff_reserved_pattern, sizeof pattern);
    return pattern;
}

// "." (index 0) and ".." (index 1) of a directory that is no root.
bool report_dot(ffblk& block, const wildcard::Template& pattern, unsigned index) {
    const char* name = index == 0 ? "." : "..";
    if (!(block.ff_reserved_attrib & values::attr_direc)) return false;
    if (!wildcard::matches(pattern, wildcard::to_template(name))) return false;
    const std::string& host = index == 0 ? searched.host_dir : searched.parent_host_dir;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) st = {};
    report(block, name, values::attr_direc, st);
    return true;
}

bool asked(int attrib, int wanted, int bit) {
    return !(attrib & bit) || (wanted & bit);
}

// The 11-byte form of an assigned name, which is upper case 8.3 already:
// the general conversion's work on patterns is not needed.
wildcard::Template template_of_assigned(const char* dos_name) {
    wildcard::Template result;
    std::memset(result.bytes, ' ', sizeof result.bytes);
    std::size_t at = 0;
    for (; at < 8 && dos_name[at] != '\0' && dos_name[at] != '.'; ++at)
        result.bytes[at] = dos_name[at];
    if (dos_name[at] != '.') return result;
    const char* extension = dos_name + at + 1;
    for (std::size_t i = 0; i < 3 && extension[i] != '\0'; ++i) result.bytes[8 + i] = extension[i];
    return result;
}

// What the drive's flags say, without asking the host.
bool flagged_ready(int drive) {
    return machine::config.drives[drive].mapped && !machine::state.not_ready[drive];
}

bool stat_entry(const names::Entry& entry, struct stat& st) {
    if (fstatat(searched.fd, entry.host_name.c_str(), &st, 0) == 0) return true;
    critical::ensure_ready(searched.drive); // a drive gone raises its error here
    return false;                           // else the entry vanished
}

const std::string& entry_path(const names::Entry& entry) {
    std::size_t base = searched.host_dir.size() + 1;
    searched.entry_path.resize(base);
    searched.entry_path += entry.host_name;
    return searched.entry_path;
}

bool report_entry(ffblk& block, const wildcard::Template& pattern, const names::Entry& entry) {
    int wanted = block.ff_reserved_attrib;
    // What the listing already tells decides before the host is asked.
    if (entry.d_type == DT_DIR && !(wanted & values::attr_direc)) return false;
    if (entry.d_type != DT_DIR && (wanted & values::search_directories_only)) return false;
    if (entry.host_name[0] == '.' && !(wanted & values::attr_hidden)) return false;
    if (!wildcard::matches(pattern, template_of_assigned(entry.dos_name))) return false;
    struct stat st {};
    if (!stat_entry(entry, st)) return false;
    bool is_dir = S_ISDIR(st.st_mode);
    if (!is_dir && !S_ISREG(st.st_mode)) return false;
    int attrib =
        attributes::of_entry(entry_path(entry), entry.host_name, is_dir, st.st_mode & S_IWUSR);
    for (int bit : {values::attr_direc, values::attr_hidden, values::attr_system})
        if (!asked(attrib, wanted, bit)) return false;
    report(block, entry.dos_name, attrib, st);
    return true;
}

int next_match(ffblk& block) {
    const names::Directory& listing = *searched.listing;
    const unsigned dots = listing.is_root ? 0 : 2;
    const std::size_t total = dots + listing.entries.size();
    const wildcard::Template pattern = pattern_of(block);
    while (block.ff_reserved_index < total) {
        unsigned index = block.ff_reserved_index++;
        bool found = index < dots ? report_dot(block, pattern, index)
                                  : report_entry(block, pattern, listing.entries[index - dots]);
        if (found) return 0;
    }
    return -1;
}

// Splits "C:\DIR\*.TXT" into the directory ("C:\DIR") and the last part.
bool split_pattern(const char* text, std::string& dir, std::string& name) {
    std::string whole = text;
    std::size_t cut = whole.find_last_of("\\/");
    if (cut == std::string::npos && whole.size() >= 2 && whole[1] == ':') cut = 1;
    if (cut == std::string::npos) {
        dir = ".";
        name = whole;
    } else {
        dir = whole.substr(0, cut + 1);
        name = whole.substr(cut + 1);
        if (cut > 0 && whole[cut] != ':' && whole[cut - 1] != ':') dir.pop_back();
    }
    return !name.empty();
}

bool start_search(const char* text, ffblk& block, int attrib) {
    std::string dir, name;
    dospath::Path path;
    if (!split_pattern(text, dir, name) || !dospath::parse(dir.c_str(), path)) return false;
    std::string dos_dir = dospath::dos_text(path);
    if (dospath::dir_text(path).size() > dospath::max_dir_length ||
        dos_dir.size() >= sizeof block.ff_reserved_dir)
        return false;
    std::memcpy(block.ff_reserved_dir, dos_dir.c_str(), dos_dir.size() + 1);
    static_assert(sizeof(wildcard::Template) < sizeof block.ff_reserved_pattern);
    wildcard::Template pattern = wildcard::to_template(name);
    std::memcpy(block.ff_reserved_pattern, &pattern, sizeof pattern);
    block.ff_reserved_pattern[sizeof pattern] = '\0';
    block.ff_reserved_attrib = attrib;
    block.ff_reserved_index = 0;
    return open_searched(block.ff_reserved_dir);
}

} // namespace

int findfirst(const char* pattern, ffblk* block, int attrib) {
    if (pattern == nullptr || block == nullptr) return -1;
    try {
        if (!start_search(pattern, *block, attrib)) return -1;
        return next_match(*block);
    } catch (const critical::HardFail&) {
        return -1;
    }
}

int findnext(ffblk* block) {
    if (block == nullptr) return -1;
    try {
        dospath::Path path;
        if (!dospath::parse(block->ff_reserved_dir, path)) return -1;
        bool going_on = reuse_searched(block->ff_reserved_dir);
        if (!going_on || !flagged_ready(path.drive)) critical::ensure_ready(path.drive);
        if (!going_on && !open_searched(block->ff_reserved_dir)) return -1;
        return next_match(*block);
    } catch (const critical::HardFail&) {
        return -1;
    }
}

} // namespace dos

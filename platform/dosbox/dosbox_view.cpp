// Making views of drives for DOSBox. Each level of a view is a folder of our
// own holding, for every entry the machine lists in the real folder, a link
// named by its DOS name; the folders on the way are levels themselves, and
// so is an empty folder (RD must find a folder to remove). A link costs one
// system call and no allocation of its own: the level keeps the links' names
// in two blocks. The views' record, beside them, lets the sweep carry back
// views whose process was killed.
#include "platform/dosbox/dosbox_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/base/host_io.h"
#include "platform/base/text_case.h"
#include "platform/dos/names.h"
#include "platform/dosbox/dosbox_view_internal.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

constexpr char record_name[] = "levels";
constexpr char owner_name[] = "owner";
// Moves are watched as well as deletions, so that a name moved away can be told from one deleted.
// With IN_DONT_FOLLOW and IN_ONLYDIR together, adding a watch on a link fails instead of watching
// what the link points to.
constexpr std::uint32_t watched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR |
                                  IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// Closes its descriptor when the scope ends. A failed open can be put in as it is, since a
// negative fd is skipped; a copy would close the same fd twice.
struct Closer {
    int fd = -1;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

// Wall-clock time, the clock file times are kept in: load_views fills the same made_ns from a
// file's modification time.
long long now_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Nothing but "." and ".." in the folder name of dir_fd; a link is never
// taken for an empty folder.
bool empty_folder(int dir_fd, const char* name) {
    Closer folder{::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0) return false;
    // Read onto the stack, which spares the allocation opendir would make for each folder tested.
    // The alignment is needed because the records are read in place.
    alignas(dirent64) char buffer[512];
    ssize_t got = ::getdents64(folder.fd, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        std::string_view entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") return false;
        // Records vary in length with their names, so the step is the record's own d_reclen.
        at += entry->d_reclen;
    }
    // A failed read gives -1, which skips the loop and counts as not empty; fill_level then links
    // the folder like any other entry.
    return got >= 0;
}

void add_link(ViewLevel& level, const names::Entry& entry) {
    ViewLink link{};
    std::memcpy(link.dos_name, entry.dos_name, sizeof link.dos_name);
    // An offset and not a pointer, because appending may move the block. With "readme.txt" first,
    // its link holds 0, and the next link holds 11, past the ten letters and the NUL.
    link.host_name = static_cast<std::uint32_t>(level.host_names.size());
    level.host_names.append(entry.host_name.c_str(), entry.host_name.size() + 1);
    level.links.push_back(link);
}

void reserve_links(ViewLevel& level, const names::Directory& dir) {
    // In fill_level this is an upper bound, as folders that become levels of their own take no
    // link.
    std::size_t bytes = 0;
    for (const names::Entry& entry : dir.entries) bytes += entry.host_name.size() + 1;
    level.links.reserve(dir.entries.size());
    level.host_names.reserve(bytes);
}

// A folder below a level: on the way, or an empty host folder.
struct Child {
    char dos_name[13];
    std::string host_name;
    bool empty;
};

// The ways, each as its DOS names from the drive's root.
using Ways = std::vector<std::vector<std::string>>;

// on holds the indexes of the ways that have matched down to this depth. With the way GAMES\DOOM,
// depth 0 compares GAMES and depth 1 DOOM; a way with no name left at depth matches nothing, so
// below its last folder it adds no further levels.
bool on_the_way(const Ways& ways, const std::vector<int>& on, std::size_t depth,
                const char* dos_name) {
    for (int way : on)
        if (ways[way].size() > depth && text::equal_ignoring_case(ways[way][depth], dos_name))
            return true;
    return false;
}

// Fills level's view folder: a link for each entry, the children noted.
bool fill_level(ViewLevel& level, const Ways& ways, const std::vector<int>& on, std::size_t depth,
                std::vector<Child>& children) {
    const names::Directory* dir = names::read_directory(level.host_dir, level.is_root);
    if (!dir) return true; // unreadable: an empty level, as DOSBox would find it
    // Both folders stay open for the loop, so that testing a folder and making a link each resolve
    // a single name and not the whole path again.
    Closer host{::open(level.host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    Closer view{::open(level.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (host.fd < 0 || view.fd < 0) return false;
    reserve_links(level, *dir);
    std::string target = level.host_dir == "/" ? "/" : level.host_dir + "/";
    // One string serves all the targets: it is cut back to the folder's prefix, then the next host
    // name is put on.
    const std::size_t base = target.size();
    for (const names::Entry& entry : dir->entries) {
        bool folder = entry.d_type == DT_DIR;
        // Tested before emptiness, so a folder on the way is a normal level even when it holds
        // nothing.
        if (folder && on_the_way(ways, on, depth, entry.dos_name)) {
            children.push_back({{}, entry.host_name, false});
        } else if (folder && empty_folder(host.fd, entry.host_name.c_str())) {
            children.push_back({{}, entry.host_name, true});
        } else {
            target.resize(base);
            target += entry.host_name;
            if (::symlinkat(target.c_str(), view.fd, entry.dos_name) != 0) return false;
            add_link(level, entry);
            continue;
        }
        // Reached by the two child branches alone, which left the DOS name blank; the link branch
        // has already continued.
        std::memcpy(children.back().dos_name, entry.dos_name, sizeof entry.dos_name);
    }
    // link_named searches by halves and needs this order.
    std::sort(level.links.begin(), level.links.end(), by_dos_name);
    return true;
}

// Makes the folder of a level already in views.levels, then its children, depth first. A parent
// therefore stands before its children in the list, which parse_record checks. On failure, what
// was made so far stays on disk.
bool make_level(Views& views, int index, const Ways& ways, const std::vector<int>& on,
                std::size_t depth) {
    if (::mkdir(views.levels[index].folder.c_str(), 0700) != 0) return false;
    if (views.levels[index].empty) return true;
    std::vector<Child> children;
    if (!fill_level(views.levels[index], ways, on, depth, children)) return false;
    for (const Child& child : children) {
        // Fetched anew for each child: the push_back below and the recursion can move the levels,
        // which is also why this function takes an index and not a reference.
        const ViewLevel& parent = views.levels[index];
        ViewLevel level;
        level.folder = parent.folder + "/" + child.dos_name;
        // The root "/" is dropped before joining, so its child "home" becomes "/home" and not
        // "//home".
        level.host_dir = (parent.host_dir == "/" ? "" : parent.host_dir) + "/" + child.host_name;
        level.shown = parent.shown + child.dos_name + "\\";
        level.empty = child.empty;
        level.parent = index;
        std::memcpy(level.dos_name, child.dos_name, sizeof level.dos_name);
        // The ways that go through this child. Of GAMES\A and UTIL\B, only the first goes on into
        // GAMES, so a folder B found there is not taken for one on the way.
        std::vector<int> further;
        for (int way : on)
            if (ways[way].size() > depth &&
                text::equal_ignoring_case(ways[way][depth], child.dos_name))
                further.push_back(way);
        views.levels.push_back(std::move(level));
        if (!make_level(views, static_cast<int>(views.levels.size()) - 1, ways, further, depth + 1))
            return false;
    }
    return true;
}

// "GAMES\SOME~A1D" gives two names. Leading, doubled and trailing backslashes add none, and an
// empty directory gives a way without names, for which the root level is enough.
Ways split_ways(const std::vector<std::string>& dos_dirs) {
    Ways ways;
    for (const std::string& dir : dos_dirs) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start < dir.size()) {
            std::size_t end = dir.find('\\', start);
            if (end == std::string::npos) end = dir.size();
            if (end > start) parts.push_back(dir.substr(start, end - start));
            start = end + 1;
        }
        ways.push_back(std::move(parts));
    }
    return ways;
}

// The record the sweep reads: per level its folder (below the views'
// folder), host folder, DOS path shown, flags, parent and DOS name, each
// ended by a NUL.
std::string record_text(const Views& views) {
    std::string text;
    for (const ViewLevel& level : views.levels) {
        std::string flags = std::string(level.is_root ? "R" : "") + (level.empty ? "E" : "");
        // The links are not noted; load_views lists the host folders again. A root's parent is
        // written as -1.
        for (const std::string& field :
             {level.folder.substr(views.folder.size() + 1), level.host_dir, level.shown, flags,
              std::to_string(level.parent), std::string(level.dos_name)})
            text.append(field.c_str(), field.size() + 1);
    }
    return text;
}

bool write_file(const std::string& path, const std::string& bytes) {
    // O_EXCL makes this fail when the file is already there, so nothing is overwritten.
    Closer file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    return file.fd >= 0 && host_io::write_fully(file.fd, bytes);
}

// A file that is missing or can't be opened reads as empty, and a read error ends the text early;
// callers get no other sign of it.
std::string read_file(const std::string& path) {
    Closer file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while (file.fd >= 0 &&
           ((got = ::read(file.fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

void watch_levels(Views& views) {
    views.events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (views.events < 0) return;
    for (ViewLevel& level : views.levels) {
        level.watch = ::inotify_add_watch(views.events, level.folder.c_str(), watched);
        // All levels are watched or none. Levels before the failed one keep their watch numbers,
        // so events, not watch, tells whether watching works.
        if (level.watch < 0) {
            ::close(views.events);
            views.events = -1;
            return;
        }
    }
}

bool parse_record(const std::string& text, Views& views) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\0', start);
        // A last field without its NUL means the record was cut off.
        if (end == std::string::npos) return false;
        fields.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() % 6 != 0) return false;
    for (std::size_t at = 0; at < fields.size(); at += 6) {
        ViewLevel level;
        // The level's folder must stay below the views' folder, so an absolute path or ".."
        // anywhere in it, even inside a name, refuses the whole record. The host folder must be
        // absolute.
        std::string_view relative = fields[at];
        if (relative.empty() || relative.starts_with('/') ||
            relative.find("..") != std::string_view::npos || !fields[at + 1].starts_with('/'))
            return false;
        level.folder = views.folder + "/" + std::string(relative);
        level.host_dir = fields[at + 1];
        level.shown = fields[at + 2];
        level.is_root = fields[at + 3].find('R') != std::string_view::npos;
        level.empty = fields[at + 3].find('E') != std::string_view::npos;
        level.parent = std::atoi(std::string(fields[at + 4]).c_str());
        // A parent must be a level already read, or -1 for none: the third level may name 0 or 1.
        // Following parents upward thus always ends.
        if (level.parent < -1 || level.parent >= static_cast<int>(views.levels.size()))
            return false;
        copy_name(level.dos_name, fields[at + 5]);
        views.levels.push_back(std::move(level));
    }
    return true;
}

} // namespace

void copy_name(char (&to)[13], std::string_view from) {
    std::size_t size = std::min(from.size(), sizeof to - 1);
    for (std::size_t i = 0; i < size; ++i) to[i] = text::ascii_upper(from[i]);
    to[size] = '\0';
}

bool by_dos_name(const ViewLink& a, const ViewLink& b) {
    return std::strcmp(a.dos_name, b.dos_name) < 0;
}

// The link of level named dos_name (any case), or -1.
int link_named(const ViewLevel& level, std::string_view dos_name) {
    // copy_name would cut a longer name, and "LONGNAME.TXTX" would then find LONGNAME.TXT.
    if (dos_name.size() > 12) return -1;
    ViewLink wanted{};
    copy_name(wanted.dos_name, dos_name);
    auto found = std::lower_bound(level.links.begin(), level.links.end(), wanted, by_dos_name);
    // lower_bound gives the first link not before the wanted name, which may be a different one.
    if (found == level.links.end() || std::strcmp(found->dos_name, wanted.dos_name) != 0) return -1;
    return static_cast<int>(found - level.links.begin());
}

// Ends the watching only; the folder on disk stays until remove_views or carry_back_left.
Views::~Views() {
    if (events >= 0) ::close(events);
}

bool make_views(const std::string& folder, const std::string& owner,
                const std::vector<ViewPlan>& plans, Views& views) {
    views.folder = folder;
    // The owner is noted before any level is made, so that a run killed halfway leaves a folder
    // the sweep can match to its session. A folder that already exists is refused.
    if (::mkdir(folder.c_str(), 0700) != 0 || !write_file(folder + "/" + owner_name, owner))
        return false;
    views.made_ns = now_ns();
    for (const ViewPlan& plan : plans) {
        ViewLevel root;
        // Must lie below folder: record_text cuts that prefix off by its length.
        root.folder = plan.folder;
        root.host_dir = plan.host_root;
        root.shown = std::string(1, plan.letter) + ":\\";
        root.is_root = true;
        views.levels.push_back(std::move(root));
        Ways ways = split_ways(plan.ways);
        // At the root every way is still possible.
        std::vector<int> on;
        for (std::size_t i = 0; i < ways.size(); ++i) on.push_back(static_cast<int>(i));
        if (!make_level(views, static_cast<int>(views.levels.size()) - 1, ways, on, 0))
            return false;
    }
    // Written once all levels exist, since it lists them; without it load_views returns false.
    if (!write_file(folder + "/" + record_name, record_text(views))) return false;
    // Started after the links are made, so that making them raises no events. Failing to watch
    // does not fail the views.
    watch_levels(views);
    return true;
}

void remove_views(const Views& views) {
    std::error_code ignored;
    // remove_all removes links themselves and does not follow them, so the real files stay. The
    // folder is empty when no views were begun.
    if (!views.folder.empty()) fs::remove_all(views.folder, ignored);
}

std::string views_owner(const std::string& folder) {
    return read_file(folder + "/" + owner_name);
}

// Expects fresh views, as parent numbers count from the first level in the list. events stays -1.
bool load_views(const std::string& folder, Views& views) {
    views.folder = folder;
    struct stat st {};
    if (::lstat((folder + "/" + record_name).c_str(), &st) != 0) return false;
    // The record's last write stands in for the time of making, which is not noted in it.
    views.made_ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    if (!parse_record(read_file(folder + "/" + record_name), views)) return false;
    // Each link stands for the entry of its level the machine lists by that
    // host name; its DOS name is the one the machine gives it now.
    for (ViewLevel& level : views.levels) {
        if (level.empty) continue;
        const names::Directory* dir = names::read_directory(level.host_dir, level.is_root);
        if (!dir) continue;
        reserve_links(level, *dir);
        // Unlike in fill_level, folders that are levels of their own get a link entry here too.
        for (const names::Entry& entry : dir->entries) add_link(level, entry);
        std::sort(level.links.begin(), level.links.end(), by_dos_name);
    }
    return true;
}

} // namespace dosbox

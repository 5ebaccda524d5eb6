// Views of drives for DOSBox. Each level of a view is a folder of our own
// holding, for every entry the machine lists in the real folder, a link
// named by its DOS name; the folders on the way are levels themselves, and
// so is an empty folder (RD must find a folder to remove). Through the links
// only edits of existing files reach the real folders; new entries,
// deletions and renames happen to the view and are replayed on the real
// folders after the run: deletions first, then renames, then new entries, so
// that "DEL A" or "REN A B" followed by a new A comes out as it did inside
// DOSBox. A link that is gone was deleted only when inotify saw it unlinked:
// one moved into a real folder through a link is gone from the view too.
#include "platform/programs/dosbox_view.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/base/host_io.h"
#include "platform/base/text_case.h"
#include "platform/dos/names.h"
#include "platform/programs/dosbox_move.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

// Builds the levels of a view from the top down, writes a record of them and then starts inotify.
// After the run carry_back replays the inotify events, scans the view folders and changes the real
// folders to match, returning a message for each thing it has to report. load_views rebuilds the
// levels from the record and from the host folders as they are now, so carry_back can work without
// the object that made them. All of this shares the levels vector: parents stand before their
// children, and links must keep their places once sorted, since CarryBack numbers them by
// position.
constexpr char record_name[] = "levels";
constexpr char owner_name[] = "owner";
// The mask asks for names coming and going in a level, not for writes to files. Both IN_MOVED_FROM
// and IN_MOVED_TO are needed, since a rename is put together from the pair.
constexpr std::uint32_t watched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR |
                                  IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// Closes its descriptor at the end of the scope; -1 stands for none, so a failed open needs no
// extra step. It must not be copied, or both copies would close the same number.
struct Closer {
    int fd = -1;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

// closedir also closes the descriptor that was handed to fdopendir, so once a DirHandle holds the
// folder nothing else may close it.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Wall clock time, not a monotonic one, because unchanged() compares the result with the birth
// times of files.
long long now_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Keeps at most 12 characters (8, a dot and 3) in ASCII upper case and ends them with a NUL. A
// longer name is cut without a word, so a caller that cares must test the length first.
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
    // Without this test copy_name would cut a longer name to 12 characters, and the rest could
    // match a link it does not mean.
    if (dos_name.size() > 12) return -1;
    ViewLink wanted{};
    copy_name(wanted.dos_name, dos_name);
    // The binary search works only while the links are sorted by by_dos_name, so sorting must come
    // before any lookup.
    auto found = std::lower_bound(level.links.begin(), level.links.end(), wanted, by_dos_name);
    if (found == level.links.end() || std::strcmp(found->dos_name, wanted.dos_name) != 0) return -1;
    return static_cast<int>(found - level.links.begin());
}

// Nothing but "." and ".." in the folder name of dir_fd; a link is never
// taken for an empty folder.
bool empty_folder(int dir_fd, const char* name) {
    // A folder that cannot be opened counts as not empty, so fill_level gives it a link and not a
    // level of its own.
    Closer folder{::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0) return false;
    // Has room for a third entry, which is all the test needs: "." and ".." take 24 bytes each and
    // the longest name 280, 328 in all. Aligned because the entries are read in place.
    alignas(dirent64) char buffer[512];
    ssize_t got = ::getdents64(folder.fd, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        std::string_view entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") return false;
        at += entry->d_reclen;
    }
    // A failed read gives -1 and skips the loop; it must not pass for an empty folder.
    return got >= 0;
}

void add_link(ViewLevel& level, const names::Entry& entry) {
    ViewLink link{};
    std::memcpy(link.dos_name, entry.dos_name, sizeof link.dos_name);
    // The host name is kept as an offset into host_names and not as a pointer, since the string
    // may move while it grows. The NUL appended after each name lets it be read back as a C
    // string.
    link.host_name = static_cast<std::uint32_t>(level.host_names.size());
    level.host_names.append(entry.host_name.c_str(), entry.host_name.size() + 1);
    level.links.push_back(link);
}

// The sizes are upper bounds when fill_level calls this: entries that become child levels are
// counted too but get no link.
void reserve_links(ViewLevel& level, const names::Directory& dir) {
    std::size_t bytes = 0;
    for (const names::Entry& entry : dir.entries) bytes += entry.host_name.size() + 1;
    level.links.reserve(dir.entries.size());
    level.host_names.reserve(bytes);
}

// A folder below a level: on the way, or an empty host folder.
struct Child {
    char dos_name[13];
    std::string host_name;
    // True for an empty host folder that no way leads through; make_level then creates its folder
    // and stops there.
    bool empty;
};

// The ways, each as its DOS names from the drive's root.
using Ways = std::vector<std::vector<std::string>>;

// The indexes in on are those of the ways that lead to the current level, so their earlier names
// match already and one name is left to compare. The way GAMES\DOOM matches DOOM at depth 1; at
// depth 2 it has ended and matches nothing.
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
    // The host folder may itself be reached through a link, the view folder may not: O_NOFOLLOW is
    // set for the view alone.
    Closer host{::open(level.host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    Closer view{::open(level.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (host.fd < 0 || view.fd < 0) return false;
    reserve_links(level, *dir);
    // Gives "/" for the root and "/home/dos/" for "/home/dos". link_of_target later splits a
    // target at its last slash and expects host_dir in front of it.
    std::string target = level.host_dir == "/" ? "/" : level.host_dir + "/";
    const std::size_t base = target.size();
    for (const names::Entry& entry : dir->entries) {
        bool folder = entry.d_type == DT_DIR;
        // The ways are tested first, so an empty folder lying on one is noted with empty false and
        // make_level still goes into it.
        if (folder && on_the_way(ways, on, depth, entry.dos_name)) {
            children.push_back({{}, entry.host_name, false});
        } else if (folder && empty_folder(host.fd, entry.host_name.c_str())) {
            children.push_back({{}, entry.host_name, true});
        } else {
            target.resize(base);
            target += entry.host_name;
            // Two entries with the same DOS name would make the second call fail with EEXIST, and
            // the whole view with it, so DOS names must be unique within a folder.
            if (::symlinkat(target.c_str(), view.fd, entry.dos_name) != 0) return false;
            add_link(level, entry);
            continue;
        }
        // Reached for children only, as the branch that makes a link has continued by now.
        std::memcpy(children.back().dos_name, entry.dos_name, sizeof entry.dos_name);
    }
    // Sorting after the names were stored does no harm, because a link finds its host name by
    // offset.
    std::sort(level.links.begin(), level.links.end(), by_dos_name);
    return true;
}

// Creates the level's folder, fills it and calls itself for each child, so a parent comes before
// its children in views.levels. It takes an index, not a reference, because push_back may move the
// vector. On false, what was made so far stays on disk.
bool make_level(Views& views, int index, const Ways& ways, const std::vector<int>& on,
                std::size_t depth) {
    if (::mkdir(views.levels[index].folder.c_str(), 0700) != 0) return false;
    if (views.levels[index].empty) return true;
    std::vector<Child> children;
    if (!fill_level(views.levels[index], ways, on, depth, children)) return false;
    for (const Child& child : children) {
        // Taken anew for each child: the push_back below can leave this reference dangling, so it
        // must not be used after that.
        const ViewLevel& parent = views.levels[index];
        ViewLevel level;
        level.folder = parent.folder + "/" + child.dos_name;
        // A host_dir of "/" is dropped here, so that the child becomes "/games" and not "//games".
        level.host_dir = (parent.host_dir == "/" ? "" : parent.host_dir) + "/" + child.host_name;
        level.shown = parent.shown + child.dos_name + "\\";
        level.empty = child.empty;
        level.parent = index;
        std::memcpy(level.dos_name, child.dos_name, sizeof level.dos_name);
        // Keeps the ways that go on through this child. With the ways GAMES\DOOM and WORK, the
        // child GAMES at depth 0 gets just the first, which is matched at depth 1 next.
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

// Empty parts are skipped: "\GAMES\\DOOM\" gives GAMES and DOOM. A lone backslash or an empty
// string gives a way without names, which opens nothing below the root.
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
        // Six fields for each level, the number parse_record counts on. The substr drops the
        // views' folder and the slash after it, "/v/c/GAMES" below "/v" becoming "c/GAMES", so
        // each level's folder must lie below views.folder.
        for (const std::string& field :
             {level.folder.substr(views.folder.size() + 1), level.host_dir, level.shown, flags,
              std::to_string(level.parent), std::string(level.dos_name)})
            text.append(field.c_str(), field.size() + 1);
    }
    return text;
}

// O_EXCL makes this fail when the file exists already, so nothing is overwritten.
bool write_file(const std::string& path, const std::string& bytes) {
    Closer file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    return file.fd >= 0 && host_io::write_fully(file.fd, bytes);
}

// A missing file gives an empty string, the same as an empty one, and an error midway gives the
// part read so far. A read broken off by a signal is tried again.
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

// Must run after the levels are filled, so that making the links raises no events. It is all or
// nothing: a level without a watch could hide half of a rename, so one failure drops inotify
// altogether. make_views does not fail for that, but carry_back then replays no deletions.
void watch_levels(Views& views) {
    views.events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (views.events < 0) return;
    for (ViewLevel& level : views.levels) {
        level.watch = ::inotify_add_watch(views.events, level.folder.c_str(), watched);
        if (level.watch < 0) {
            ::close(views.events);
            views.events = -1;
            return;
        }
    }
}

std::string said_error(const std::string& shown, int error) {
    return shown + " could not be carried back: " + std::strerror(error);
}

// Works out what happened to the links and replays it, for one call of run(). A link's id is
// base_[level] plus its index in the level; away_, deleted_, vacated_ and found_ are all indexed
// by it, so the links must not change meanwhile.
class CarryBack {
  public:
    explicit CarryBack(Views& views) : views_(views), levels_(views.levels) {
        for (const ViewLevel& level : levels_) {
            // Levels with 3, 0 and 2 links get the bases 0, 3 and 3.
            base_.push_back(static_cast<int>(links_));
            links_ += level.links.size();
        }
        found_.assign(links_, Place{});
        deleted_.assign(links_, 0);
        vacated_.assign(links_, 0);
        level_state_.assign(levels_.size(), LevelState::kept);
        children_.resize(levels_.size());
        for (std::size_t l = 0; l < levels_.size(); ++l)
            if (levels_[l].parent >= 0) children_[levels_[l].parent].push_back(static_cast<int>(l));
    }

    // replay comes before scan, which uses what the events told to avoid reading links. scan comes
    // before any change to a real folder, since found_ decides what counts as deleted or renamed.
    // Deletions and removed folders mark host names as vacated, and host_name_for needs those
    // marks for the renames and new entries that follow.
    std::vector<std::string> run() {
        replay();
        for (std::size_t l = 0; l < levels_.size(); ++l) scan(static_cast<int>(l));
        delete_unlinked();
        remove_removed_levels();
        rename_renamed();
        for (const NewEntry& entry : new_entries_) carry_new(entry);
        names::note_change();
        return said_;
    }

  private:
    // Where scan met a link; level -1 means nowhere in the view's levels.
    struct Place {
        int level = -1;
        std::string name;
    };
    struct NewEntry {
        int level;
        std::string name;
    };
    // kept: nothing is known against the level. unread: its folder could not be opened and nothing
    // is concluded from that. removed: an empty level is gone from the view, its host folder still
    // to go. vacated: the host folder went too, so its name can be used again.
    enum class LevelState { kept, unread, removed, vacated };

    const ViewLink& link(int id) const {
        // upper_bound finds the first base above id, and the level before it holds the link. With
        // the bases 0, 3 and 3, id 3 gives level 2 and passes over level 1, which has no links.
        auto level = std::upper_bound(base_.begin(), base_.end(), id) - base_.begin() - 1;
        return levels_[level].links[id - base_[level]];
    }
    int level_of(int id) const {
        return static_cast<int>(std::upper_bound(base_.begin(), base_.end(), id) - base_.begin() -
                                1);
    }
    std::string real(int id) const {
        const ViewLevel& level = levels_[level_of(id)];
        return level.host_dir + "/" + level.host_name(link(id));
    }
    std::string shown(int id) const { return levels_[level_of(id)].shown + link(id).dos_name; }

    // ---- What inotify saw: which links were unlinked ----

    // The link now at name in level, following the renames seen so far.
    int at(int level, const std::string& name) {
        // Moved links are asked first, because one may now stand at a name under which another
        // link was made.
        auto moved = moved_.find({level, name});
        if (moved != moved_.end()) return moved->second;
        int index = link_named(levels_[level], name);
        int id = index < 0 ? -1 : base_[level] + index;
        return id >= 0 && !away_[id] ? id : -1;
    }

    // The link at name leaves it; returns it.
    int take(int level, const std::string& name) {
        auto moved = moved_.find({level, name});
        if (moved != moved_.end()) {
            int id = moved->second;
            moved_.erase(moved);
            return id;
        }
        int id = at(level, name);
        // Marks the link as gone from its own name. After DEL A and a new file A, a second DEL A
        // then finds no link here, and the new file is not mistaken for the old one.
        if (id >= 0) away_[id] = 1;
        return id;
    }

    // REN A B and then REN B A bring a link back to its own name, which clears away_ instead of
    // adding to moved_. A negative id means that no link was at the old name, such as for a file
    // the program made, and nothing is tracked.
    void put(int level, const std::string& name, int id) {
        if (id < 0) return;
        int index = link_named(levels_[level], name);
        if (index >= 0 && base_[level] + index == id)
            away_[id] = 0;
        else
            moved_[{level, name}] = id;
    }

    void replay_event(const inotify_event& event, std::unordered_map<std::uint32_t, int>& pending) {
        // The overflow event carries no name, so it has to be noted before the return below.
        if (event.mask & IN_Q_OVERFLOW) overflow_ = true;
        // Events about folders are left out; scan learns from the view itself which folders came
        // or went.
        if ((event.mask & IN_ISDIR) || event.len == 0) return;
        auto level = wd_level_.find(event.wd);
        if (level == wd_level_.end()) return;
        std::string name = event.name;
        // Noted for every kind of event that names a file, creation included, so that scan reads
        // the link at this name instead of assuming the one made there.
        touched_.insert({level->second, name});
        // Both halves of a rename carry the same cookie. If the second half does not come, the
        // link left the watched levels, and it is not marked as deleted.
        if (event.mask & IN_MOVED_FROM) pending[event.cookie] = take(level->second, name);
        if (event.mask & IN_MOVED_TO) {
            auto from = pending.find(event.cookie);
            if (from != pending.end()) {
                put(level->second, name, from->second);
                pending.erase(from);
            }
        }
        if (event.mask & IN_DELETE) {
            int id = take(level->second, name);
            if (id >= 0) deleted_[id] = 1;
        }
    }

    void replay() {
        // Without inotify there is no telling why a link is gone, so delete_unlinked does nothing
        // and scan reads every link.
        trusted_ = views_.events >= 0;
        if (!trusted_) return;
        away_.assign(links_, 0);
        for (std::size_t l = 0; l < levels_.size(); ++l)
            if (levels_[l].watch >= 0) wd_level_[levels_[l].watch] = static_cast<int>(l);
        std::unordered_map<std::uint32_t, int> pending;
        // Aligned because the events are read in place; one read can return many of them.
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            ssize_t got = ::read(views_.events, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // The descriptor does not block, so an emptied queue ends the loop with EAGAIN.
            if (got <= 0) break;
            for (ssize_t offset = 0; offset < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                replay_event(*event, pending);
                // len includes the NULs that pad the name, so this lands on the next event.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        // Past the queue's end a DEL cannot be told from a move out of the view.
        if (overflow_) {
            trusted_ = false;
            said_.push_back("Deletions could not be carried back: too many changes at once");
        }
    }

    // ---- Where everything is now ----

    // The link a link's target stands for, or -1.
    int link_of_target(std::string_view target) {
        // "/home/dos/readme.txt" splits into "/home/dos" and "readme.txt". For "/readme.txt" the
        // folder is "/" and not the empty text before the slash.
        std::size_t slash = target.rfind('/');
        if (slash == std::string_view::npos) return -1;
        std::string_view dir = slash == 0 ? "/" : target.substr(0, slash);
        std::string_view leaf = target.substr(slash + 1);
        for (std::size_t l = 0; l < levels_.size(); ++l) {
            // The folder is compared as text and no path is resolved, so a link with a target
            // written in another way is not recognised.
            if (levels_[l].host_dir != dir) continue;
            std::vector<std::uint32_t>& order = by_host_name(static_cast<int>(l));
            const ViewLevel& level = levels_[l];
            auto found = std::lower_bound(order.begin(), order.end(), leaf,
                                          [&](std::uint32_t index, std::string_view name) {
                                              return level.host_name(level.links[index]) < name;
                                          });
            if (found != order.end() && level.host_name(level.links[*found]) == leaf)
                return base_[l] + static_cast<int>(*found);
        }
        return -1;
    }

    // Indexes of the level's links in the order of their host names, built when first asked for;
    // the size tells whether that was done. strcmp compares unsigned bytes, as the string_view
    // comparison in link_of_target does, and the two must agree for the search to work.
    std::vector<std::uint32_t>& by_host_name(int l) {
        std::vector<std::uint32_t>& order = host_order_[l];
        const ViewLevel& level = levels_[l];
        if (order.size() != level.links.size()) {
            order.resize(level.links.size());
            for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return std::strcmp(level.host_name(level.links[a]),
                                   level.host_name(level.links[b])) < 0;
            });
        }
        return order;
    }

    int link_at(int dir_fd, const char* path) {
        char target[PATH_MAX];
        ssize_t size = ::readlinkat(dir_fd, path, target, sizeof target);
        // readlinkat adds no NUL and cuts a long target without an error, so a full buffer is
        // treated as unreadable.
        if (size <= 0 || size >= static_cast<ssize_t>(sizeof target)) return -1;
        return link_of_target(std::string_view(target, static_cast<std::size_t>(size)));
    }

    // A link at a name no event named is the one made there: no need to
    // read where it points.
    int untouched_link(int l, const char* name) const {
        // Here -1 means that the link has to be read, not that there is none: scan goes on to
        // link_at.
        if (!trusted_ || touched_.contains({l, name})) return -1;
        int index = link_named(levels_[l], name);
        return index < 0 ? -1 : base_[l] + index;
    }

    // A level's folder still in its place is no new entry; scan visits it in its own turn, and
    // what was added inside is noted there.
    bool is_child_level(int level, const char* name) const {
        for (int child : children_[level])
            if (std::strcmp(levels_[child].dos_name, name) == 0) return true;
        return false;
    }

    void scan(int l) {
        const ViewLevel& level = levels_[l];
        // A level is a folder of ours: never a link followed out of the view.
        int fd = ::open(level.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DirHandle dir(fd < 0 ? nullptr : ::fdopendir(fd));
        if (!dir) {
            // A failed fdopendir leaves the descriptor to us, and closing it could overwrite the
            // errno tested below.
            int error = errno;
            if (fd >= 0) ::close(fd);
            errno = error;
            // Parents are scanned before their children, so the parent's state is settled here. If
            // the whole view is missing, its root is unread and so is all below it; without this
            // test each empty folder would look as if RD had removed it.
            bool parent_read =
                level.parent >= 0 && level_state_[level.parent] != LevelState::unread;
            level_state_[l] = level.empty && parent_read && errno == ENOENT ? LevelState::removed
                                                                            : LevelState::unread;
            return;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = entry->d_type;
            struct stat st {};
            // Some file systems do not give the type in readdir, so it is asked for here.
            if (type == DT_UNKNOWN &&
                ::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(st.st_mode)   ? DT_LNK
                       : S_ISDIR(st.st_mode) ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : DT_UNKNOWN;
            if (type == DT_LNK) {
                int id = untouched_link(l, entry->d_name);
                if (id < 0) id = link_at(::dirfd(dir.get()), entry->d_name);
                // The first place found wins. A link whose target matches no known entry is
                // neither found nor new and is left alone.
                if (id >= 0 && found_[id].level < 0) found_[id] = {l, std::string(name)};
            } else if ((type == DT_DIR && !is_child_level(l, entry->d_name)) || type == DT_REG) {
                // A level's folder that was renamed also ends up here, as a new directory under
                // its new name.
                new_entries_.push_back({l, std::string(name)});
            }
        }
    }

    // The real entry is still the one the link was made for: there, and
    // born before the view.
    bool unchanged(int id) const {
        struct statx st {};
        if (::statx(AT_FDCWD, real(id).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &st) != 0)
            return false;
        // Where the file system reports no birth time the question cannot be settled, and the
        // entry counts as unchanged.
        if (!(st.stx_mask & STATX_BTIME)) return true;
        // A host file replaced during the run by writing a new one and renaming it over the old is
        // born after made_ns, so the replacement is neither deleted nor renamed.
        return st.stx_btime.tv_sec * 1000000000LL + st.stx_btime.tv_nsec <= views_.made_ns;
    }

    // ---- Replayed on the real folders ----

    // DOS DEL removes files only, never a read-only one.
    void delete_unlinked() {
        if (!trusted_) return;
        for (int id = 0; id < static_cast<int>(links_); ++id) {
            struct stat st {};
            // The mark in deleted_ is not enough: a link that scan still found somewhere keeps its
            // file. stat follows links, so a host link to a folder is passed over as well.
            if (found_[id].level >= 0 || !deleted_[id] || !unchanged(id) ||
                ::stat(real(id).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (!(st.st_mode & S_IWUSR))
                said_.push_back(shown(id) + " was not deleted: it is read-only");
            else if (::unlink(real(id).c_str()) != 0)
                said_.push_back(shown(id) + " was not deleted: " + std::strerror(errno));
            else
                vacated_[id] = 1;
        }
    }

    // An empty folder the program removed goes, unless something came into
    // it meanwhile.
    void remove_removed_levels() {
        for (std::size_t l = 0; l < levels_.size(); ++l) {
            if (level_state_[l] != LevelState::removed) continue;
            // Drops the last backslash for the message: "C:\T\" becomes "C:\T".
            std::string shown = levels_[l].shown.substr(0, levels_[l].shown.size() - 1);
            // A folder already gone from the host (ENOENT) is passed over without a message and
            // stays removed, so host_name_for does not take up its name.
            if (::rmdir(levels_[l].host_dir.c_str()) == 0)
                level_state_[l] = LevelState::vacated;
            else if (errno != ENOENT)
                said_.push_back(shown + " was not removed: " + std::strerror(errno));
        }
    }

    // The host name a DOS name at level stands for: the one of a link or
    // empty folder whose entry is gone now (DEL X, REN T X keeps X's long
    // name), else the name itself.
    std::string host_name_for(int l, const std::string& name) const {
        // If LETTER~1.TXT stood for "Letter home.txt" and was deleted, a new LETTER~1.TXT is
        // carried back as "Letter home.txt".
        int index = link_named(levels_[l], name);
        if (index >= 0 && vacated_[base_[l] + index])
            return levels_[l].host_name(levels_[l].links[index]);
        for (int child : children_[l])
            if (level_state_[child] == LevelState::vacated &&
                text::equal_ignoring_case(levels_[child].dos_name, name))
                return fs::path(levels_[child].host_dir).filename().string();
        return name;
    }

    // Renamed links, in rounds, so that a name one rename frees is there for
    // the next; what is left is said.
    void rename_renamed() {
        std::vector<int> pending;
        for (int id = 0; id < static_cast<int>(links_); ++id) {
            const Place& now = found_[id];
            // A change of level alone is a rename too: MOVE to another folder of the view may keep
            // the name.
            if (now.level >= 0 && (now.level != level_of(id) || now.name != link(id).dos_name) &&
                unchanged(id))
                pending.push_back(id);
        }
        // After REN B C and REN A B, the first round finds B taken for A but moves B to C; the
        // second round then moves A to B.
        for (bool progress = true; progress && !pending.empty();) {
            progress = false;
            std::erase_if(pending, [&](int id) {
                const Place& now = found_[id];
                const ViewLevel& to_level = levels_[now.level];
                // Asked again in each round, because a rename done meanwhile may have vacated the
                // name.
                std::string host_name = host_name_for(now.level, now.name);
                // Within its own level the entry's present host name is passed along as the
                // exception to the check; in another level there is none.
                std::string except =
                    now.level == level_of(id) ? levels_[level_of(id)].host_name(link(id)) : "";
                if (!name_free(to_level.host_dir, to_level.is_root, host_name, except))
                    return false;
                if (rename_no_replace(real(id), to_level.host_dir + "/" + host_name))
                    vacated_[id] = 1;
                else
                    said_.push_back(shown(id) + " was not renamed to " + now.name + ": " +
                                    std::strerror(errno));
                // A rename that failed counts as progress too, since it is reported and dropped.
                // Each further round thus has a shorter list, and the loop ends.
                progress = true;
                return true;
            });
        }
        // Renames that wait for each other end here: after A and B swapped names through a third
        // one, neither name becomes free for the other.
        for (int id : pending)
            said_.push_back(shown(id) + " was not renamed to " + found_[id].name +
                            ": the name is taken");
    }

    // A link moved into a new directory moves its file there.
    void move_linked(const std::string& link_path, const std::string& target) {
        // scan does not go into new directories, so links in them are not in found_ and are told
        // by their targets here. An entry already vacated is skipped, since its old path may by
        // now name something else.
        int id = link_at(AT_FDCWD, link_path.c_str());
        if (id >= 0 && !vacated_[id] && unchanged(id) && rename_no_replace(real(id), target))
            vacated_[id] = 1;
    }

    void carry_new(const NewEntry& entry) {
        const ViewLevel& level = levels_[entry.level];
        if (level_state_[entry.level] != LevelState::kept) return;
        std::string from = level.folder + "/" + entry.name;
        std::string shown = level.shown + entry.name;
        std::string host_name = host_name_for(entry.level, entry.name);
        // The wanted host name is used if it is free; otherwise free_name is asked for another,
        // made from the DOS name, and the user is told below.
        std::string kept = name_free(level.host_dir, level.is_root, host_name)
                               ? host_name
                               : free_name(level.host_dir, level.is_root, entry.name);
        if (kept.empty()) {
            said_.push_back(shown + " could not be carried back: no free name");
            return;
        }
        std::string to = level.host_dir + "/" + kept;
        struct stat st {};
        // The check, the move of a directory and the move of a file all end in one result, and the
        // message takes errno from the step that failed.
        bool moved = ::lstat(from.c_str(), &st) == 0 &&
                     (S_ISDIR(st.st_mode)
                          ? move_directory(from, to,
                                           [this](const std::string& link, const std::string& at) {
                                               move_linked(link, at);
                                           })
                          : move_file(from, to));
        if (!moved)
            said_.push_back(said_error(shown, errno));
        else if (kept != host_name)
            said_.push_back(shown + " was kept as " + kept + ": the name is taken");
    }

    Views& views_;
    // Refers to the caller's levels, so the Views object must outlive this one.
    const std::vector<ViewLevel>& levels_;
    std::vector<int> base_; // each level's first link, counted over all levels
    std::size_t links_ = 0;
    bool trusted_ = false; // inotify saw everything: a link gone unlinked was deleted
    bool overflow_ = false;
    // From inotify's watch number to the index of the level.
    std::unordered_map<int, int> wd_level_;
    std::map<std::pair<int, std::string>, int> moved_; // links away from their own names
    std::set<std::pair<int, std::string>> touched_;    // names an event named
    // One flag per link id. away_: the link has left its own name; used during replay. deleted_:
    // an unlink was seen. vacated_: the real entry was deleted or moved, so its host name may be
    // taken again.
    std::vector<char> away_, deleted_, vacated_;
    std::vector<Place> found_;
    std::vector<LevelState> level_state_;
    std::vector<std::vector<int>> children_;
    // Filled by by_host_name on demand, for the levels that a target pointed into.
    std::map<int, std::vector<std::uint32_t>> host_order_;
    std::vector<NewEntry> new_entries_;
    std::vector<std::string> said_;
};

// The reverse of record_text; adds the levels to views. An empty text is accepted and gives no
// levels. On false, the levels read before the bad one stay in views.
bool parse_record(const std::string& text, Views& views) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\0', start);
        // A last field without its NUL means that the record was cut short.
        if (end == std::string::npos) return false;
        fields.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() % 6 != 0) return false;
    for (std::size_t at = 0; at < fields.size(); at += 6) {
        ViewLevel level;
        std::string_view relative = fields[at];
        // The level's folder must stay below views.folder, so absolute paths and any ".." are
        // refused, and the host folder must be an absolute path.
        if (relative.empty() || relative.starts_with('/') ||
            relative.find("..") != std::string_view::npos || !fields[at + 1].starts_with('/'))
            return false;
        level.folder = views.folder + "/" + std::string(relative);
        level.host_dir = fields[at + 1];
        level.shown = fields[at + 2];
        level.is_root = fields[at + 3].find('R') != std::string_view::npos;
        level.empty = fields[at + 3].find('E') != std::string_view::npos;
        level.parent = std::atoi(std::string(fields[at + 4]).c_str());
        // A parent must be an earlier level, which keeps the order scan relies on and the index
        // into children_ within range. A negative number passes and marks a root.
        if (level.parent >= static_cast<int>(views.levels.size())) return false;
        copy_name(level.dos_name, fields[at + 5]);
        views.levels.push_back(std::move(level));
    }
    return true;
}

} // namespace

Views::~Views() {
    if (events >= 0) ::close(events);
}

// Fails if folder exists already, as mkdir then does. On false, whatever was made so far is left
// on disk.
bool make_views(const std::string& folder, const std::string& owner,
                const std::vector<ViewPlan>& plans, Views& views) {
    views.folder = folder;
    // The owner is written before any level, so views_owner can tell whose views these are even if
    // the work stops halfway.
    if (::mkdir(folder.c_str(), 0700) != 0 || !write_file(folder + "/" + owner_name, owner))
        return false;
    // Taken before the first link is made, so a host entry born later counts as changed in
    // unchanged().
    views.made_ns = now_ns();
    for (const ViewPlan& plan : plans) {
        ViewLevel root;
        root.folder = plan.folder;
        root.host_dir = plan.host_root;
        root.shown = std::string(1, plan.letter) + ":\\";
        root.is_root = true;
        views.levels.push_back(std::move(root));
        Ways ways = split_ways(plan.ways);
        // At the root, depth 0, every way is still open.
        std::vector<int> on;
        for (std::size_t i = 0; i < ways.size(); ++i) on.push_back(static_cast<int>(i));
        if (!make_level(views, static_cast<int>(views.levels.size()) - 1, ways, on, 0))
            return false;
    }
    // Comes after all levels are made: without a record load_views returns false, so half-made
    // views are not loaded. The time of this file later serves as made_ns.
    if (!write_file(folder + "/" + record_name, record_text(views))) return false;
    watch_levels(views);
    return true;
}

std::vector<std::string> carry_back(Views& views) {
    std::vector<std::string> said = CarryBack(views).run();
    if (views.events >= 0) ::close(views.events);
    // Keeps the destructor from closing the same number again.
    views.events = -1;
    return said;
}

// remove_all removes the links themselves and not what they point to. It has to come after
// carry_back, because new files stay in the view's folders until they are moved. Errors are
// ignored.
void remove_views(const Views& views) {
    std::error_code ignored;
    if (!views.folder.empty()) fs::remove_all(views.folder, ignored);
}

std::string views_owner(const std::string& folder) {
    return read_file(folder + "/" + owner_name);
}

// views should come in without levels, since the parent numbers in the record count from the first
// one. No inotify is started here.
bool load_views(const std::string& folder, Views& views) {
    views.folder = folder;
    struct stat st {};
    if (::lstat((folder + "/" + record_name).c_str(), &st) != 0) return false;
    views.made_ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    if (!parse_record(read_file(folder + "/" + record_name), views)) return false;
    // Each link stands for the entry of its level the machine lists by that
    // host name; its DOS name is the one the machine gives it now.
    for (ViewLevel& level : views.levels) {
        if (level.empty) continue;
        const names::Directory* dir = names::read_directory(level.host_dir, level.is_root);
        // The level then has no links, so those found in its view folder match nothing and are
        // left alone.
        if (!dir) continue;
        reserve_links(level, *dir);
        // Folders get a link here as well, even where the view has a level in their place; scan
        // then finds no such link, which by itself changes nothing.
        for (const names::Entry& entry : dir->entries) add_link(level, entry);
        std::sort(level.links.begin(), level.links.end(), by_dos_name);
    }
    return true;
}

} // namespace dosbox

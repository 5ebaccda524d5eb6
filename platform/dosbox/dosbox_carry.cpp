// Carrying a view back. Through the links only edits of existing files
// reach the real folders; new entries, deletions and renames happen to the
// view and are replayed on the real folders after the run: deletions first,
// then renames, then new entries, so that "DEL A" or "REN A B" followed by a
// new A comes out as it did inside DOSBox. A link that is gone was deleted
// only when inotify saw it unlinked: one moved into a real folder through a
// link is gone from the view too. A link at a name no event named is the one
// made there, so only the names the program touched are looked into.
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/base/text_case.h"
#include "platform/dos/names.h"
#include "platform/dosbox/dosbox_move.h"
#include "platform/dosbox/dosbox_view.h"
#include "platform/dosbox/dosbox_view_internal.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::string said_error(const std::string& shown, int error) {
    return shown + " could not be carried back: " + std::strerror(error);
}

class CarryBack {
  public:
    explicit CarryBack(Views& views) : views_(views), levels_(views.levels) {
        for (const ViewLevel& level : levels_) {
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
    struct Place {
        int level = -1;
        std::string name;
    };
    struct NewEntry {
        int level;
        std::string name;
    };
    enum class LevelState { kept, unread, removed, vacated };

    const ViewLink& link(int id) const {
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
        if (id >= 0) away_[id] = 1;
        return id;
    }

    void put(int level, const std::string& name, int id) {
        if (id < 0) return;
        int index = link_named(levels_[level], name);
        if (index >= 0 && base_[level] + index == id)
            away_[id] = 0;
        else
            moved_[{level, name}] = id;
    }

    void replay_event(const inotify_event& event, std::unordered_map<std::uint32_t, int>& pending) {
        if (event.mask & IN_Q_OVERFLOW) overflow_ = true;
        if ((event.mask & IN_ISDIR) || event.len == 0) return;
        auto level = wd_level_.find(event.wd);
        if (level == wd_level_.end()) return;
        std::string name = event.name;
        touched_.insert({level->second, name});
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
        trusted_ = views_.events >= 0;
        if (!trusted_) return;
        away_.assign(links_, 0);
        for (std::size_t l = 0; l < levels_.size(); ++l)
            if (levels_[l].watch >= 0) wd_level_[levels_[l].watch] = static_cast<int>(l);
        std::unordered_map<std::uint32_t, int> pending;
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            ssize_t got = ::read(views_.events, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            for (ssize_t offset = 0; offset < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                replay_event(*event, pending);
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
        std::size_t slash = target.rfind('/');
        if (slash == std::string_view::npos) return -1;
        std::string_view dir = slash == 0 ? "/" : target.substr(0, slash);
        std::string_view leaf = target.substr(slash + 1);
        for (std::size_t l = 0; l < levels_.size(); ++l) {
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
        if (size <= 0 || size >= static_cast<ssize_t>(sizeof target)) return -1;
        return link_of_target(std::string_view(target, static_cast<std::size_t>(size)));
    }

    // A link at a name no event named is the one made there: no need to
    // read where it points.
    int untouched_link(int l, const char* name) const {
        if (!trusted_ || touched_.contains({l, name})) return -1;
        int index = link_named(levels_[l], name);
        return index < 0 ? -1 : base_[l] + index;
    }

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
            int error = errno;
            if (fd >= 0) ::close(fd);
            errno = error;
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
            if (type == DT_UNKNOWN &&
                ::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(st.st_mode)   ? DT_LNK
                       : S_ISDIR(st.st_mode) ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : DT_UNKNOWN;
            if (type == DT_LNK) {
                int id = untouched_link(l, entry->d_name);
                if (id < 0) id = link_at(::dirfd(dir.get()), entry->d_name);
                if (id >= 0 && found_[id].level < 0) found_[id] = {l, std::string(name)};
            } else if ((type == DT_DIR && !is_child_level(l, entry->d_name)) || type == DT_REG) {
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
        if (!(st.stx_mask & STATX_BTIME)) return true;
        return st.stx_btime.tv_sec * 1000000000LL + st.stx_btime.tv_nsec <= views_.made_ns;
    }

    // ---- Replayed on the real folders ----

    // DOS DEL removes files only, never a read-only one.
    void delete_unlinked() {
        if (!trusted_) return;
        for (int id = 0; id < static_cast<int>(links_); ++id) {
            struct stat st {};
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
            std::string shown = levels_[l].shown.substr(0, levels_[l].shown.size() - 1);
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
            if (now.level >= 0 && (now.level != level_of(id) || now.name != link(id).dos_name) &&
                unchanged(id))
                pending.push_back(id);
        }
        for (bool progress = true; progress && !pending.empty();) {
            progress = false;
            std::erase_if(pending, [&](int id) {
                const Place& now = found_[id];
                const ViewLevel& to_level = levels_[now.level];
                std::string host_name = host_name_for(now.level, now.name);
                std::string except =
                    now.level == level_of(id) ? levels_[level_of(id)].host_name(link(id)) : "";
                if (!name_free(to_level.host_dir, to_level.is_root, host_name, except))
                    return false;
                if (rename_no_replace(real(id), to_level.host_dir + "/" + host_name))
                    vacated_[id] = 1;
                else
                    said_.push_back(shown(id) + " was not renamed to " + now.name + ": " +
                                    std::strerror(errno));
                progress = true;
                return true;
            });
        }
        for (int id : pending)
            said_.push_back(shown(id) + " was not renamed to " + found_[id].name +
                            ": the name is taken");
    }

    // A link moved into a new directory moves its file there.
    void move_linked(const std::string& link_path, const std::string& target) {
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
        std::string kept = name_free(level.host_dir, level.is_root, host_name)
                               ? host_name
                               : free_name(level.host_dir, level.is_root, entry.name);
        if (kept.empty()) {
            said_.push_back(shown + " could not be carried back: no free name");
            return;
        }
        std::string to = level.host_dir + "/" + kept;
        struct stat st {};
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
    const std::vector<ViewLevel>& levels_;
    std::vector<int> base_; // each level's first link, counted over all levels
    std::size_t links_ = 0;
    bool trusted_ = false; // inotify saw everything: a link gone unlinked was deleted
    bool overflow_ = false;
    std::unordered_map<int, int> wd_level_;
    std::map<std::pair<int, std::string>, int> moved_; // links away from their own names
    std::set<std::pair<int, std::string>> touched_;    // names an event named
    std::vector<char> away_, deleted_, vacated_;
    std::vector<Place> found_;
    std::vector<LevelState> level_state_;
    std::vector<std::vector<int>> children_;
    std::map<int, std::vector<std::uint32_t>> host_order_;
    std::vector<NewEntry> new_entries_;
    std::vector<std::string> said_;
};

} // namespace

std::vector<std::string> carry_back(Views& views) {
    std::vector<std::string> said = CarryBack(views).run();
    if (views.events >= 0) ::close(views.events);
    views.events = -1;
    return said;
}

} // namespace dosbox

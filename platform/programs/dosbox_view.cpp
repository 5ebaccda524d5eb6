// A view of a host folder for DOSBox, and carrying back what a DOS program
// did in it. Through the links only edits of existing files reach the real
// folder; new files and directories, deletions and renames happen to the
// view itself and are replayed on the real folder after the run: deletions
// first, then renames, then new entries, so that "DEL A" or "REN A B"
// followed by a new A comes out as it did inside DOSBox.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/dos/names.h"
#include "platform/programs/dosbox.h"
#include "platform/programs/dosbox_move.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

// A handle for each link: a link without one is never taken for deleted.
void allow_handles(std::size_t links) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    rlim_t wanted = limit.rlim_cur + links;
    if (limit.rlim_max != RLIM_INFINITY) wanted = std::min(wanted, limit.rlim_max);
    if (wanted <= limit.rlim_cur) return;
    limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Device, inode and birth time of path itself (not what it links to).
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    long long birth_ns = -1;
};

bool identity_of(const std::string& path, Identity& out) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0)
        return false;
    out.device = ::makedev(st.stx_dev_major, st.stx_dev_minor);
    out.inode = st.stx_ino;
    out.birth_ns =
        st.stx_mask & STATX_BTIME ? st.stx_btime.tv_sec * 1000000000LL + st.stx_btime.tv_nsec : -1;
    return true;
}

std::string said_error(const std::string& shown, int error) {
    return shown + " could not be carried back: " + std::strerror(error);
}

class CarryBack {
  public:
    explicit CarryBack(const View& view) : view_(view) { scan(); }

    std::vector<std::string> run() {
        delete_unlinked();
        rename_renamed();
        for (const std::string& name : new_entries_) carry_new(name);
        return said_;
    }

  private:
    // The links by their own inode and where each is now, and the entries
    // DOSBox made at the top of the view.
    void scan() {
        std::error_code error;
        fs::recursive_directory_iterator it(view_.folder, error), end;
        for (; !error && it != end; it.increment(error)) {
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) != 0) continue;
            std::string relative = it->path().lexically_relative(view_.folder).string();
            if (S_ISLNK(st.st_mode))
                now_[st.st_ino] = relative;
            else if (it.depth() == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
                new_entries_.push_back(relative);
        }
        for (const ViewLink& link : view_.links) by_inode_[link.link_inode] = &link;
    }

    std::string real(const ViewLink& link) const { return view_.host_dir + "/" + link.host_name; }

    // The real entry is still the one the link was made for.
    bool unchanged(const ViewLink& link) const {
        Identity now;
        return identity_of(real(link), now) && now.device == link.device &&
               now.inode == link.inode && now.birth_ns == link.birth_ns;
    }

    // Unlinked, not moved: its handle holds an inode no name refers to.
    static bool unlinked(const ViewLink& link) {
        struct stat st {};
        return link.handle >= 0 && ::fstat(link.handle, &st) == 0 && st.st_nlink == 0;
    }

    // DOS DEL removes files only, never a read-only one.
    void delete_unlinked() {
        for (const ViewLink& link : view_.links) {
            struct stat st {};
            if (now_.contains(link.link_inode) || !unlinked(link) || !unchanged(link) ||
                ::stat(real(link).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (!(st.st_mode & S_IWUSR))
                said_.push_back(view_.shown + link.dos_name + " was not deleted: it is read-only");
            else if (::unlink(real(link).c_str()) != 0)
                said_.push_back(view_.shown + link.dos_name +
                                " was not deleted: " + std::strerror(errno));
        }
    }

    // Renamed links at the top of the view, in rounds, so that a name one
    // rename frees is there for the next; what is left is said.
    void rename_renamed() {
        std::vector<const ViewLink*> pending;
        for (const ViewLink& link : view_.links) {
            auto found = now_.find(link.link_inode);
            if (found != now_.end() && found->second != link.dos_name &&
                found->second.find('/') == std::string::npos && unchanged(link))
                pending.push_back(&link);
        }
        for (bool progress = true; progress && !pending.empty();) {
            progress = false;
            std::erase_if(pending, [&](const ViewLink* link) {
                const std::string& name = now_[link->link_inode];
                if (!name_free(view_.host_dir, view_.is_root, name, link->host_name)) return false;
                if (!rename_no_replace(real(*link), view_.host_dir + "/" + name))
                    said_.push_back(view_.shown + link->dos_name + " was not renamed to " + name +
                                    ": " + std::strerror(errno));
                progress = true;
                return true;
            });
        }
        for (const ViewLink* link : pending)
            said_.push_back(view_.shown + link->dos_name + " was not renamed to " +
                            now_[link->link_inode] + ": the name is taken");
    }

    // A link moved into a new directory moves its file there.
    void move_linked(const std::string& link_path, const std::string& target) {
        struct stat st {};
        if (::lstat(link_path.c_str(), &st) != 0) return;
        auto found = by_inode_.find(st.st_ino);
        if (found != by_inode_.end() && unchanged(*found->second))
            rename_no_replace(real(*found->second), target);
    }

    void carry_new(const std::string& name) {
        std::string from = view_.folder + "/" + name;
        std::string kept = free_name(view_.host_dir, view_.is_root, name);
        if (kept.empty()) {
            said_.push_back(view_.shown + name + " could not be carried back: no free name");
            return;
        }
        std::string to = view_.host_dir + "/" + kept;
        struct stat st {};
        bool moved = ::lstat(from.c_str(), &st) == 0 &&
                     (S_ISDIR(st.st_mode)
                          ? move_directory(from, to,
                                           [this](const std::string& link, const std::string& at) {
                                               move_linked(link, at);
                                           })
                          : move_file(from, to));
        if (!moved)
            said_.push_back(said_error(view_.shown + name, errno));
        else if (kept != name)
            said_.push_back(view_.shown + name + " was kept as " + kept + ": the name is taken");
    }

    const View& view_;
    std::map<ino_t, std::string> now_; // a link's inode: its path in the view now
    std::map<ino_t, const ViewLink*> by_inode_;
    std::vector<std::string> new_entries_;
    std::vector<std::string> said_;
};

} // namespace

View::~View() {
    for (const ViewLink& link : links)
        if (link.handle >= 0) ::close(link.handle);
}

bool make_view(View& view) {
    if (::mkdir(view.folder.c_str(), 0700) != 0) return false;
    const names::Directory* dir = names::read_directory(view.host_dir, view.is_root);
    if (!dir) return false;
    allow_handles(dir->entries.size());
    for (const names::Entry& entry : dir->entries) {
        ViewLink link{entry.dos_name, entry.host_name};
        std::string real = view.host_dir + "/" + link.host_name;
        std::string at = view.folder + "/" + link.dos_name;
        Identity identity;
        if (!identity_of(real, identity)) continue; // gone since it was listed
        if (::symlink(real.c_str(), at.c_str()) != 0) return false;
        link.device = identity.device;
        link.inode = identity.inode;
        link.birth_ns = identity.birth_ns;
        link.handle = ::open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (::lstat(at.c_str(), &st) == 0) link.link_inode = st.st_ino;
        view.links.push_back(std::move(link));
    }
    return true;
}

std::vector<std::string> carry_back(const View& view) {
    return CarryBack(view).run();
}

} // namespace dosbox

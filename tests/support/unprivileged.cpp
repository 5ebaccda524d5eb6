/*
 * Runs a test body without root's power to ignore permissions. Under root it hands the folder to
 * nobody, forks a child that gives up its privileges and runs the body, then takes the folder back
 * and passes on the child's exit status. For other users the body is simply called.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr int could_not_drop = 255;

// nobody's ids; 65534 on the usual systems when there is no entry.
void nobody_ids(uid_t& uid, gid_t& gid) {
    const passwd* entry = ::getpwnam("nobody");
    uid = entry ? entry->pw_uid : 65534;
    gid = entry ? entry->pw_gid : 65534;
}

void give_to(const std::filesystem::path& owned, uid_t uid, gid_t gid) {
    std::error_code error;
    // lchown changes a link itself and not its target, so nothing outside the folder changes
    // hands.
    if (::lchown(owned.c_str(), uid, gid) != 0) return;
    for (auto it = std::filesystem::recursive_directory_iterator(owned, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        ::lchown(it->path().c_str(), uid, gid);
}

} // namespace

int as_unprivileged(const std::filesystem::path& owned, const std::function<int()>& body) {
    // Here the body's changes to memory stay with the caller; in the forked child they are lost,
    // and only the result comes back.
    if (::geteuid() != 0) return body();
    uid_t uid;
    gid_t gid;
    nobody_ids(uid, gid);
    give_to(owned, uid, gid);
    pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once the user id is dropped, the process may no longer change its
        // groups. Setting the real, effective and saved ids together leaves no way back to root.
        bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                       ::setresuid(uid, uid, uid) == 0;
        ::_exit(dropped ? body() & 0xFF : could_not_drop);
    }
    int status = 0;
    pid_t ended = ::waitpid(child, &status, 0);
    // Done even when the child failed. Ownership goes to root, not to whoever had it before.
    give_to(owned, 0, 0);
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) == could_not_drop) return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport

/*
 * Makes real writes fail through the kernel, by lowering the process's file size limit for an
 * object's lifetime or by switching a file's immutable flag.
 */
#include "tests/support/write_faults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace write_faults {

FileSizeLimit::FileSizeLimit(unsigned long long limit) {
    // Ignored before the limit drops, and restored after it is lifted, so no write in between can
    // end the process by signal.
    old_action_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    old_soft_limit_ = current.rlim_cur;
    // The hard limit stays as it was, which lets an ordinary process raise the soft one again.
    current.rlim_cur = static_cast<rlim_t>(limit);
    ::setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = static_cast<rlim_t>(old_soft_limit_);
    ::setrlimit(RLIMIT_FSIZE, &current);
    ::signal(SIGXFSZ, old_action_);
}

bool set_immutable(const std::filesystem::path& path, bool on) {
    // Reading is enough for the ioctls, and an immutable file would refuse to open for writing.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The flags are read first and written back whole, so the file's other flags survive.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace write_faults

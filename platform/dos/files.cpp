// Opening and closing files of the machine, seeking and the end test. The
// host file is found through the drive mapping; only regular files open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/handles.h"
#include "platform/dos/names.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"

namespace {

using dos_values::open_access_mask;
using dos_values::open_rdonly;
using dos_values::open_wronly;

// Nothing a DOS program opens may hang or become the controlling terminal.
constexpr int host_open_flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

handles::Handle access_of(int flags) {
    handles::Handle handle;
    int access = flags & open_access_mask;
    handle.readable = access != open_wronly;
    handle.writable = access != open_rdonly;
    handle.text = (flags & dos_values::open_binary) == 0;
    return handle;
}

int host_access(const handles::Handle& handle) {
    if (handle.readable && handle.writable) return O_RDWR;
    return handle.readable ? O_RDONLY : O_WRONLY;
}

// The host descriptor, or -1. A new file is made exactly as the program
// spelled its name; the host's O_EXCL keeps a dangling link, a FIFO or any
// other host entry of that name from being followed. With DOS's O_EXCL an
// existing entry is not opened either.
int open_host(const dospath::Located& where, int flags, int access) {
    bool exclusive = (flags & dos_values::open_excl) && (flags & dos_values::open_creat);
    if (where.found == dospath::Found::entry)
        return exclusive ? -1 : ::open(where.host_path.c_str(), access | host_open_flags);
    if (where.found != dospath::Found::missing_leaf || !(flags & dos_values::open_creat)) return -1;
    names::note_change();
    return ::open(where.host_path.c_str(), access | O_CREAT | O_EXCL | host_open_flags, 0666);
}

// FIFOs, sockets, devices and directories are no DOS files.
bool regular_file(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool truncate_if_asked(int fd, int flags, const handles::Handle& handle) {
    if (!(flags & dos_values::open_trunc) || !handle.writable) return true;
    return ::ftruncate(fd, 0) == 0;
}

int open_located(const dospath::Path& path, int flags) {
    handles::Handle handle = access_of(flags);
    handle.drive = path.drive;
    handle.fd = open_host(dospath::locate(path), flags, host_access(handle));
    if (handle.fd < 0) return -1;
    if (!regular_file(handle.fd) || !truncate_if_asked(handle.fd, flags, handle)) {
        ::close(handle.fd);
        return -1;
    }
    int number = handles::add(handle);
    if (number < 0) ::close(handle.fd);
    return number;
}

} // namespace

int dos::open(const char* path, int flags) {
    dospath::Path parsed;
    if (path == nullptr || !dospath::parse(path, parsed)) return -1;
    return critical::or_failure(-1, [&] { return open_located(parsed, flags); });
}

int dos::close(int handle) {
    handles::Handle* open = handles::find(handle);
    if (open == nullptr) return -1;
    int fd = open->fd;
    handles::remove(handle);
    return ::close(fd) == 0 ? 0 : -1;
}

long dos::lseek(int handle, long offset, int whence) {
    handles::Handle* open = handles::find(handle);
    // Moving the file pointer reads nothing from the disk: no critical error.
    if (open == nullptr || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END))
        return -1;
    off_t position = ::lseek(open->fd, offset, whence);
    if (position < 0) return -1;
    open->text_ended = false; // a new position: reading goes on from there
    return static_cast<long>(position);
}

int dos::eof(int handle) {
    handles::Handle* open = handles::find(handle);
    if (open == nullptr) return -1;
    if (open->text_ended) return 1;
    struct stat info {};
    off_t position = ::lseek(open->fd, 0, SEEK_CUR);
    if (position < 0 || ::fstat(open->fd, &info) != 0) return -1;
    return position >= info.st_size ? 1 : 0;
}

// Finding and reading the driver file EGAVGA.BGI.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/names.h"
#include "platform/gfx/internal.h"

namespace gfx::internal {

namespace {

// Lowest byte first: 01 02 00 00 gives 0x201. The cast keeps a char above 127 from being
// sign-extended over the higher bytes. The caller makes sure that four bytes exist at at.
std::uint32_t le32(const std::vector<char>& data, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

// Only a regular file is the driver: a directory or device of that name is
// not there, and a read error is no exception out of initgraph.
bool read_host_file(const std::string& host_path, std::vector<char>& data) {
    // The type is checked on the open descriptor, so the open itself must do no harm: O_NONBLOCK
    // keeps it from waiting for a writer on a named pipe, O_NOCTTY from taking a terminal as the
    // controlling one.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[4096];
    // A read of 0 is the end of the file and leaves ok true; an interrupted read is tried again,
    // and another error clears ok and ends the loop.
    for (ssize_t got = 0; ok && (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        ok = got > 0;
        if (ok) data.insert(data.end(), buffer, buffer + got);
    }
    ::close(fd);
    return ok;
}

std::string find_in_directory(const dospath::Path& path) {
    const dospath::Located located = dospath::locate(path);
    if (located.found != dospath::Found::entry) return "";
    const names::Directory* directory =
        names::read_directory(located.host_path, path.parts.empty());
    if (directory == nullptr) return "";
    const names::Entry* entry = names::find(*directory, bgi::file_name);
    if (entry == nullptr) return "";
    // The entry's own host name is used, since its case may differ from bgi::file_name.
    return located.host_path + "/" + std::string(entry->host_name);
}

} // namespace

int read_driver_file(const std::string& host_path, DriverData& out) {
    std::vector<char> data;
    if (host_path.empty() || !read_host_file(host_path, data)) return grFileNotFound;
    // The size is tested first, so the version's four bytes are there for le32.
    if (data.size() < bgi::version_offset + 4 ||
        std::memcmp(data.data() + bgi::magic_offset, bgi::magic, sizeof bgi::magic) != 0)
        return grInvalidDriver;
    // Compared before the full size, so a shorter file with another version number gives
    // grInvalidVersion and not grInvalidDriver.
    if (le32(data, bgi::version_offset) != bgi::version) return grInvalidVersion;
    if (data.size() < bgi::file_size) return grInvalidDriver;
    // Nothing is written to out until every check has passed.
    std::memcpy(out.font, data.data() + bgi::glyphs_offset, sizeof out.font);
    std::memcpy(out.palette, data.data() + bgi::palette_offset, sizeof out.palette);
    // The whole file counts, even beyond bgi::file_size; open_driver takes this much far memory.
    out.size = data.size();
    return grOk;
}

std::string find_driver_file(const char* dos_directory) {
    dospath::Path path;
    const char* text = dos_directory == nullptr || *dos_directory == '\0' ? "." : dos_directory;
    if (!dospath::parse(text, path)) return "";
    // A failed drive: for initgraph the file is not there.
    return critical::or_failure(std::string(), [&] { return find_in_directory(path); });
}

} // namespace gfx::internal

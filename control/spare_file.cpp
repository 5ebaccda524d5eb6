/*
 * Replaces a file by way of a spare: the caller opens a fresh spare, writes to it, then passes the
 * stream and its own success flag back for closing and renaming. The target path is touched only
 * by the final rename, so an earlier failure leaves its content alone. Failures in the second step
 * remove any spare and report one line on standard error.
 */
#include "control/spare_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos.h"

namespace {

enum class Fault { not_made, not_written, not_renamed };

// Indexed by Fault.
constexpr const char* fault_text[] = {
    "the spare %s could not be made",
    "the spare %s could not be written whole",
    "the spare %s could not be renamed",
};

// One line on the standard error handle: DOS paths are short, so it fits.
bool report(Fault fault, const char* spare_path, const char* path) {
    char what[160];
    std::snprintf(what, sizeof what, fault_text[static_cast<int>(fault)], spare_path);
    char line[320];
    int length = std::snprintf(line, sizeof line, "%s was not saved: %s\n", path, what);
    if (length > 0)
        dos::write(dos::STDERR_HANDLE, line, std::min<unsigned>(length, sizeof line - 1));
    return false;
}

} // namespace

std::FILE* open_fresh_spare(const char* spare_path, bool binary) {
    // unlink removes only a file: a directory or a FIFO of that name stays.
    if (dos::chmod(spare_path, dos::S_IWRITE) == 0) dos::unlink(spare_path);
    // O_EXCL makes the open fail if the name still exists after the unlink, so nothing already
    // there is written into.
    int mode = dos::O_CREAT | dos::O_EXCL | dos::O_WRONLY | (binary ? dos::O_BINARY : 0);
    int handle = dos::open(spare_path, mode);
    if (handle < 0) return nullptr;
    std::FILE* spare = dos::fdopen(handle, "w");
    if (spare == nullptr) {
        // No stream took over the handle, so it is closed here before the name is removed.
        dos::close(handle);
        dos::unlink(spare_path);
    }
    return spare;
}

bool put_spare_in_place(std::FILE* spare, bool written, const char* spare_path, const char* path,
                        int attributes) {
    if (spare == nullptr) return report(Fault::not_made, spare_path, path);
    // fclose stands first so that it runs even when written is false. It also flushes the last
    // buffered bytes, so a full disk may show up only here.
    written = std::fclose(spare) == 0 && written;
    if (written && attributes != 0) written = dos::_chmod(spare_path, 1, attributes) >= 0;
    if (!written) {
        dos::unlink(spare_path);
        return report(Fault::not_written, spare_path, path);
    }
    if (dos::rename(spare_path, path) == 0) return true;
    dos::unlink(spare_path);
    return report(Fault::not_renamed, spare_path, path);
}

// The machine's services behind the command processor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/command/batch.h"
#include "platform/command/builtins.h"
#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/handles.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/link/keyboard.h"

namespace command {

namespace {

using namespace dos_values;

void console_write(std::string_view text) {
    // printf takes C strings: the text goes in pieces between NUL bytes, and
    // each NUL as a character of its own, a blank cell like every glyph 0.
    while (!text.empty()) {
        std::size_t piece = std::min(text.find('\0'), text.size());
        if (piece > 0) dos::printf("%.*s", static_cast<int>(piece), text.data());
        if (piece < text.size()) dos::printf("%c", 0);
        text.remove_prefix(std::min(piece + 1, text.size()));
    }
}

std::optional<BatchLine> read_batch_line(const std::string& path, long offset) {
    int handle = dos::open(path.c_str(), open_rdonly | open_binary);
    if (handle < 0) {
        BatchLine missing;
        missing.missing = true;
        return missing;
    }
    std::string bytes;
    char buffer[512];
    if (dos::lseek(handle, offset, SEEK_SET) == offset)
        for (int got; (got = dos::read(handle, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            if (bytes.find_first_of(std::string_view("\n\x1a", 2)) != std::string::npos) break;
        }
    dos::close(handle);
    return split_batch_line(bytes, offset);
}

bool file_exists(const std::string& path) {
    dos::ffblk block{};
    for (int found = dos::findfirst(path.c_str(), &block, attr_hidden | attr_system); found == 0;
         found = dos::findnext(&block))
        if (!(block.ff_attrib & attr_direc)) return true;
    return false;
}

std::string full_path(const std::string& path) {
    dospath::Path parsed;
    return dospath::parse(path.c_str(), parsed) ? dospath::dos_text(parsed) : path;
}

std::string current_directory() {
    char text[128] = {};
    return dos::getcwd(text, sizeof text) ? text : "";
}

// The host descriptor behind a machine handle, for a child or a write of
// our own; the handle is closed. Blocking again: only regular files get here.
int host_descriptor(int handle) {
    handles::Handle* open = handles::find(handle);
    int fd = open ? ::fcntl(open->fd, F_DUPFD_CLOEXEC, 0) : -1;
    dos::close(handle);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool directory_on_the_way(const std::string& path, bool reading) {
    dospath::Path parsed;
    if (!dospath::parse(path.c_str(), parsed)) return false;
    try {
        dospath::Found found = dospath::locate(parsed).found;
        return reading ? found == dospath::Found::entry : found != dospath::Found::missing_dir;
    } catch (const critical::HardFail&) {
        return true; // the drive failed: that is no missing directory
    }
}

// Appending goes on at the end of the text: over a final byte 26, as DOS does.
void append_after_text(int fd) {
    off_t end = ::lseek(fd, 0, SEEK_END);
    char last = 0;
    if (end > 0 && ::pread(fd, &last, 1, end - 1) == 1 && last == 26)
        ::lseek(fd, end - 1, SEEK_SET);
}

// By the rules of the machine's own open: an existing regular file (a link
// to one followed) or a new file made with O_EXCL; a dangling link, FIFO,
// socket or device is refused without blocking.
Redirection open_redirection(const std::string& path, char mode) {
    if (!directory_on_the_way(path, mode == 'r')) return {-1, RedirectionFault::missing};
    int flags = mode == 'r'   ? open_rdonly | open_binary
                : mode == 'w' ? open_wronly | open_binary | open_creat | open_trunc
                              : open_wronly | open_binary | open_creat;
    int handle = dos::open(path.c_str(), flags);
    if (handle < 0) return {-1, RedirectionFault::refused};
    int fd = host_descriptor(handle);
    if (fd < 0) return {-1, RedirectionFault::refused};
    if (mode == 'a') append_after_text(fd);
    return {fd, RedirectionFault::none};
}

} // namespace

Services machine_services() {
    Services services;
    services.console = console_write;
    // A closed window is the end of the keyboard: EXIT at the prompt, PAUSE
    // goes on, and every question gets the answer that changes nothing.
    services.getkey = [] { return keyboard::window_closed() ? -1 : dos::getch(); };
    // programs::run ignores Ctrl+C and Ctrl+\ here while the child runs and
    // gives the child their defaults.
    services.run = programs::run;
    services.read_batch_line = read_batch_line;
    services.file_exists = file_exists;
    services.directory_exists = [](const std::string& path) {
        return path.empty() || is_directory(path);
    };
    services.full_path = full_path;
    services.current_directory = current_directory;
    services.open_redirection = open_redirection;
    return services;
}

} // namespace command

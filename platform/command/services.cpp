// The machine's services behind the command processor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/command/batch.h"
#include "platform/command/builtins.h"
#include "platform/critical.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/dospath.h"
#include "platform/keyboard.h"

namespace command {

namespace {

using namespace dos_values;

void console_write(std::string_view text) {
    // The console takes C strings: a NUL byte ends one piece.
    while (!text.empty()) {
        std::size_t piece = std::min(text.find('\0'), text.size());
        if (piece > 0) dos::printf("%.*s", static_cast<int>(piece), text.data());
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

// NUL and CON: the DOS devices batch files redirect to.
int device(const std::string& path, char mode) {
    std::string name = upper(path.substr(0, path.find_first_of(".:")));
    if (name == "NUL") return ::open("/dev/null", mode == 'r' ? O_RDONLY : O_WRONLY);
    if (name == "CON") return ::dup(mode == 'r' ? 0 : 1);
    return -3;
}

int open_redirection(const std::string& path, char mode) {
    if (int fd = device(path, mode); fd != -3) return fd < 0 ? -2 : fd;
    dospath::Path parsed;
    if (!dospath::parse(path.c_str(), parsed)) return -1;
    dospath::Located located;
    try {
        located = dospath::locate(parsed);
    } catch (const critical::HardFail&) {
        return -2;
    }
    struct stat info {};
    if (mode == 'r') {
        if (located.found != dospath::Found::entry) return -1;
        if (::stat(located.host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -2;
        int fd = ::open(located.host_path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        return fd < 0 ? -2 : fd;
    }
    if (located.found == dospath::Found::missing_dir) return -1;
    if (located.found == dospath::Found::entry &&
        (::stat(located.host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
        return -2;
    int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | (mode == 'a' ? O_APPEND : O_TRUNC);
    int fd = ::open(located.host_path.c_str(), flags, 0666);
    return fd < 0 ? -2 : fd;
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
    services.full_path = full_path;
    services.current_directory = current_directory;
    services.open_redirection = open_redirection;
    return services;
}

} // namespace command

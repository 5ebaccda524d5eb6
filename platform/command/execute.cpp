// One command line: its pipeline, redirections, and each command internal
// or external. A pipe runs its stages one after another through an
// unlinked temporary file, as DOS does.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"
#include "platform/command/devices.h"
#include "platform/command/shell.h"

namespace command {

namespace {

// A descriptor owned for the length of one line.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

int pipe_file() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/roamer-pipe-XXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd >= 0) ::unlink(path.c_str());
    return fd;
}

// Where one redirection goes: a host descriptor, or the console itself.
struct Target {
    Descriptor file;
    bool console = false; // CON: the keyboard or the screen, never a host file
};

bool open_target(Shell& shell, const std::string& path, char mode, Target& into) {
    if (is_device_path(shell, path)) {
        switch (device_of(path)) {
        case Device::console: into.console = true; return true;
        case Device::nul:
            into.file =
                Descriptor(::open("/dev/null", (mode == 'r' ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
            return into.file.fd >= 0;
        default: {
            std::string name = text::upper(path.substr(place_of(path).size()));
            device_not_ready(shell, name.substr(0, name.find_first_of(".:")), mode != 'r');
            return false;
        }
        }
    }
    Redirection opened = shell.services.open_redirection(path, mode);
    if (opened.fault == RedirectionFault::none) {
        into.file = Descriptor(opened.fd);
        return true;
    }
    bool missing = opened.fault == RedirectionFault::missing;
    say_line(shell, missing && mode == 'r' ? "File not found"
                    : missing              ? "Path not found"
                                           : "Access denied");
    return false;
}

// The descriptor a command uses: its own target, the console, or what the
// line around it had.
int chosen(const Target& target, const Descriptor& piped, int outer) {
    if (target.console) return -1;
    if (target.file.fd >= 0) return target.file.fd;
    return piped.fd >= 0 ? piped.fd : outer;
}

bool is_drive_change(const std::string& name) {
    return name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

void run_external(Shell& shell, const Simple& command, bool called) {
    std::string path = find_program(shell, command.name);
    if (path.empty()) {
        say_line(shell, "Bad command or file name");
        shell.exit_status = 1;
        return;
    }
    if (is_batch_name(path)) {
        start_batch(shell, path, command.name, command.args, called);
        return;
    }
    int status = shell.services.run(path, command.args, shell.redirect);
    if (status < 0) {
        shell.exit_status = 1; // nothing ran: ERRORLEVEL keeps its value
        return;
    }
    shell.errorlevel = status;
    shell.exit_status = status;
}

// Runs each stage with its input and output; false when a file failed.
bool run_stage(Shell& shell, Simple& command, Descriptor& input, Descriptor& output) {
    Target in, out;
    if (!command.input.empty() && !open_target(shell, command.input, 'r', in)) return false;
    if (!command.output.empty() &&
        !open_target(shell, command.output, command.append ? 'a' : 'w', out))
        return false;
    programs::Redirect saved = shell.redirect;
    shell.redirect = {chosen(in, input, saved.input), chosen(out, output, saved.output)};
    unglue(command, builtin_names());
    execute_simple(shell, command, false);
    shell.redirect = saved;
    return true;
}

} // namespace

void execute_simple(Shell& shell, const Simple& command, bool called) {
    if (command.name.empty()) return;
    if (is_drive_change(command.name)) {
        find_builtin("X:")(shell, command);
        return;
    }
    if (Builtin builtin = find_builtin(command.name)) {
        builtin(shell, command);
        return;
    }
    run_external(shell, command, called);
}

void execute_line(Shell& shell, const std::string& line) {
    Pipeline pipeline = parse_line(line);
    if (pipeline.syntax_error) {
        say_line(shell, "Syntax error");
        return;
    }
    Descriptor carried; // the previous stage's output, read by the next
    for (std::size_t i = 0; i < pipeline.commands.size(); ++i) {
        Descriptor input = std::move(carried), output;
        if (input.fd >= 0) ::lseek(input.fd, 0, SEEK_SET);
        bool last = i + 1 == pipeline.commands.size();
        if (!last) output = Descriptor(pipe_file());
        if (!run_stage(shell, pipeline.commands[i], input, output)) return;
        if (shell.aborted || shell.exit_requested) return;
        carried = std::move(output);
    }
}

} // namespace command

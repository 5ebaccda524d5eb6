// One command line: its pipeline, redirections, and each command internal
// or external. A pipe runs its stages one after another through an
// unlinked temporary file, as DOS does.
#include <stdlib.h>
#include <unistd.h>

#include <cctype>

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

bool open_target(Shell& shell, const std::string& path, char mode, Descriptor& into) {
    int fd = shell.services.open_redirection(path, mode);
    if (fd >= 0) {
        into = Descriptor(fd);
        return true;
    }
    say_line(shell, mode == 'r' ? "File not found" : fd == -1 ? "Path not found" : "Access denied");
    return false;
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
    if (!command.input.empty() && !open_target(shell, command.input, 'r', input)) return false;
    if (!command.output.empty() &&
        !open_target(shell, command.output, command.append ? 'a' : 'w', output))
        return false;
    programs::Redirect saved = shell.redirect;
    shell.redirect = {input.fd >= 0 ? input.fd : saved.input,
                      output.fd >= 0 ? output.fd : saved.output};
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

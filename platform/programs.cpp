// Running programs of the machine: host ELF files and scripts directly, DOS
// binaries through the machine's DOS emulator; always an argument vector,
// never a host shell.
#include "platform/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/critical.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/dosbox.h"
#include "platform/dospath.h"
#include "platform/program_line.h"
#include "platform/session.h"
#include "platform/terminal.h"
#include "platform/trace.h"

// Turns a DOS path into a running program and waits for its status. The DOS-style calls at the end
// build an argument vector and hand it to programs::run, which locates the host file, classifies
// it by content before extension, and picks a direct spawn or an emulator. Spawns made here go
// through run_words, which brackets the child with a session save and reload and with leaving and
// re-entering raw mode. Refusals and failed starts come back as -1.
extern char** environ;

namespace programs {
namespace {

enum class Kind { host, dos, none };

// Content wins over the name: an ELF file called TOOL.EXE runs on the host. A file that cannot be
// opened is Kind::none whatever its extension.
Kind kind_of(const std::string& host_path, const std::string& dos_name) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Kind::none;
    char head[4] = {};
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    // The literal is split because a hex escape takes every hex digit after it, so the E of ELF
    // would be read as part of \x7f.
    if (got == 4 && std::memcmp(head,
                                "\x7f"
                                "ELF",
                                4) == 0)
        return Kind::host;
    if (got >= 2 && head[0] == '#' && head[1] == '!') return Kind::host;
    // Only names longer than the extension count: A.COM yields .COM, while a bare .COM has four
    // characters and yields an empty string.
    std::string extension = dos_name.size() > 4 ? dos_name.substr(dos_name.size() - 4) : "";
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".COM" || extension == ".EXE" ? Kind::dos : Kind::none;
}

// The host directory of the DOS current directory ("" when unreachable).
std::string host_working_directory() {
    dospath::Path current;
    if (!dospath::parse(".", current)) return "";
    try {
        dospath::Located found = dospath::locate(current);
        return found.found == dospath::Found::entry ? found.host_path : "";
    } catch (const critical::HardFail&) {
        return "";
    }
}

// Owns the two spawn objects for one start; the destructor releases them on every way out.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup(const Redirect& redirect, const std::string& cwd, bool headless) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The directory changes in the child only. With an empty cwd the child inherits this
        // process's own directory.
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        // A negative descriptor means no redirection. A headless child then reads end of file at
        // once instead of waiting for keys nobody can type.
        if (redirect.input >= 0)
            posix_spawn_file_actions_adddup2(&actions, redirect.input, 0);
        else if (headless)
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (redirect.output >= 0) posix_spawn_file_actions_adddup2(&actions, redirect.output, 1);
        // The parent ignores Ctrl+C while it waits; the child must not.
        sigset_t defaults, none;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        // A signal mask survives exec, so an empty one is set to keep signals blocked here from
        // staying blocked in the child.
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Death by signal is folded into the shell convention: SIGINT, number 2, gives 130, which looks
// the same as a program that exits with 130 itself.
int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts argv and waits, with Ctrl+C and Ctrl+\ ignored here meanwhile.
int spawn_and_wait(const std::vector<std::string>& words, const Redirect& redirect) {
    // The pointers borrow the strings in words, which must stay unchanged until the spawn returns;
    // the closing null ends the vector.
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    SpawnSetup setup(redirect, host_working_directory(), machine::config.headless);
    // The signals are ignored before the spawn, so a Ctrl+C just after the child starts cannot end
    // this process, and the old handlers return only after the wait.
    struct sigaction ignore = {}, old_interrupt, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_interrupt);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t child = -1;
    // A bare name such as dosemu is looked up in PATH; a name with a slash is used as it is. words
    // must not be empty.
    bool search = words[0].find('/') == std::string::npos;
    int failed = (search ? posix_spawnp : posix_spawn)(&child, argv[0], &setup.actions,
                                                       &setup.attributes, argv.data(), environ);
    int status = 0;
    // A signal handled here can interrupt the wait, which is then repeated. After a failed start
    // there is no child to wait for.
    while (!failed && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGINT, &old_interrupt, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    return failed ? -1 : exit_status(status);
}

int run_words(const std::vector<std::string>& words, const Redirect& redirect) {
    machine::session_save();
    // Text still buffered here would otherwise appear after the child's output.
    std::fflush(stdout);
    bool was_raw = terminal::is_raw();
    terminal::restore();
    int status = spawn_and_wait(words, redirect);
    machine::session_reload();
    // Raw mode returns only if it was on before, even when the program failed to start.
    if (was_raw) terminal::enter_raw();
    return status;
}

void say_no_emulator(const std::string& dos_name) {
    console::write_text("Cannot run " + dos_name + ": no DOS emulator is set in the machine file\n",
                        false);
}

} // namespace

int run(const std::string& dos_path, const std::vector<std::string>& args, Redirect redirect) {
    dospath::Path path;
    // A path without parts names a root directory, which cannot be run.
    if (!dospath::parse(dos_path.c_str(), path) || path.parts.empty()) return -1;
    dospath::Located found;
    try {
        found = dospath::locate(path);
    } catch (const critical::HardFail&) {
        return -1;
    }
    if (found.found != dospath::Found::entry) return -1;
    std::string dos_name = dospath::dos_text(path);
    switch (kind_of(found.host_path, dos_name)) {
    case Kind::host: {
        std::vector<std::string> words{found.host_path};
        words.insert(words.end(), args.begin(), args.end());
        return run_words(words, redirect);
    }
    case Kind::dos:
        // This one name selects the built-in hand-off; any other non-empty setting is expanded by
        // emulator_line into an argument vector.
        if (machine::config.dos_emulator == "dosbox")
            return dosbox::run(found.host_path, args, redirect);
        if (machine::config.dos_emulator.empty()) {
            say_no_emulator(dos_name);
            return -1;
        }
        return run_words(emulator_line(machine::config.dos_emulator, found.host_path, args),
                         redirect);
    case Kind::none: break;
    }
    return -1;
}

// Names compare without regard to case and the first match wins. A missing variable and an empty
// one both give an empty string.
std::string getenv(const std::string& name) {
    for (const std::string& entry : machine::state.environment) {
        std::size_t equals = entry.find('=');
        // Comparing lengths first rejects PATHEXT=.COM for PATH (7 against 4), skips entries
        // without an equals sign, and keeps name[i] in range.
        if (equals != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < equals && same; ++i)
            same = std::toupper(static_cast<unsigned char>(entry[i])) ==
                   std::toupper(static_cast<unsigned char>(name[i]));
        if (same) return entry.substr(equals + 1);
    }
    return "";
}

} // namespace programs

// Only the waiting mode is supported. argv[0] is dropped because path already names the program,
// and a null or empty argv means no arguments.
int dos::spawnv(int mode, const char* path, char* const argv[]) {
    if (mode != dos_values::spawn_wait || !path) return -1;
    std::vector<std::string> args;
    for (int i = 1; argv && argv[0] && argv[i]; ++i) args.push_back(argv[i]);
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    machine::trace_event("spawnv " + machine::trace_words(words));
    return programs::run(path, args);
}

// The whole command stays one argument: DIR /W becomes /C and "DIR /W". A null or empty command
// starts COMSPEC without arguments.
int dos::system(const char* command) {
    std::string text = command ? command : "";
    // The command is one argument: quoted when it holds a blank.
    machine::trace_event("system " + (text.empty() ? text : machine::trace_words({text})));
    std::string comspec = programs::getenv("COMSPEC");
    if (comspec.empty()) return -1;
    if (text.empty()) return programs::run(comspec, {});
    return programs::run(comspec, {"/C", text});
}

// Running programs of the machine: host ELF files and scripts directly, DOS
// binaries through the machine's DOS emulator; always an argument vector,
// never a host shell.
#include "platform/programs/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/base/host_io.h"
#include "platform/base/text_case.h"
#include "platform/console/console.h"
#include "platform/console/terminal.h"
#include "platform/display/screen_shared.h"
#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/names.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/dosbox/dosbox.h"
#include "platform/link/keyboard.h"
#include "platform/link/screen_link.h"
#include "platform/programs/machine_note.h"
#include "platform/programs/program_line.h"
#include "platform/session/session.h"
#include "platform/session/trace.h"
#include "platform/terminal/host_terminal.h"

extern char** environ;

namespace programs {
namespace {

enum class Kind { host, dos, none };

// Decides by content first and by name second: an ELF file or script called GAME.EXE still runs
// directly on the host. Only when neither signature matches does the extension count.
Kind kind_of(const std::string& host_path, const std::string& dos_name) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Kind::none;
    char head[4] = {};
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    // The count is tested before the bytes, so a file shorter than the signature falls through to
    // the extension test.
    if (got == 4 && std::memcmp(head,
                                "\x7f"
                                "ELF",
                                4) == 0)
        return Kind::host;
    if (got >= 2 && head[0] == '#' && head[1] == '!') return Kind::host;
    // The name must be longer than the extension itself: "A.COM" yields ".COM", while a bare
    // ".COM" yields "" and so Kind::none.
    std::string extension = dos_name.size() > 4 ? dos_name.substr(dos_name.size() - 4) : "";
    extension = text::upper(extension);
    return extension == ".COM" || extension == ".EXE" ? Kind::dos : Kind::none;
}

// The host directory of the DOS current directory ("" when unreachable).
std::string host_working_directory() {
    dospath::Path current;
    if (!dospath::parse(".", current)) return "";
    try {
        dospath::Located found = dospath::locate(current);
        // An empty result makes SpawnSetup skip the directory change, so the child then starts in
        // this process's own directory.
        return found.found == dospath::Found::entry ? found.host_path : "";
    } catch (const critical::HardFail&) {
        return "";
    }
}

// Owns the two posix_spawn objects for one start. They must outlive the spawn call, and the
// destructor releases them on every path; copying is deleted because two owners would destroy them
// twice.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup(const Redirect& redirect, const std::string& cwd, bool headless) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        // A negative descriptor means not redirected. Without a redirect, a headless child reads
        // end of file from /dev/null instead of sharing this process's input.
        if (redirect.input >= 0)
            posix_spawn_file_actions_adddup2(&actions, redirect.input, 0);
        else if (headless)
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (redirect.output >= 0) posix_spawn_file_actions_adddup2(&actions, redirect.output, 1);
        // The parent ignores Ctrl+C while it waits; the child must not.
        sigset_t defaults, none;
        // An ignored signal stays ignored across exec, so the two that InterruptsIgnored turns off
        // have to be set back to their defaults explicitly.
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        // The signal mask is inherited too; an empty one lets the child start with nothing
        // blocked.
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        // The default set and the mask take effect only when their flags are set here.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Folds a wait status into one number as shells do: exit code 3 gives 3, death by SIGKILL (9)
// gives 137.
int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Ctrl+C and Ctrl+\\ are ignored here while a child runs; the child gets them.
struct InterruptsIgnored {
    // The previous actions are kept, so the destructor restores whatever was in force rather than
    // assuming the defaults.
    struct sigaction old_interrupt, old_quit;
    InterruptsIgnored() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &old_interrupt);
        ::sigaction(SIGQUIT, &ignore, &old_quit);
    }
    ~InterruptsIgnored() {
        ::sigaction(SIGINT, &old_interrupt, nullptr);
        ::sigaction(SIGQUIT, &old_quit, nullptr);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;
};

// A machine program learns from this that its standard output is a file.
struct OutputNoted {
    // True only when this object set the variable; a value that was already there is neither
    // overwritten nor removed.
    bool set = false;
    explicit OutputNoted(const Redirect& redirect) {
        if (redirect.output < 0 || std::getenv("ROAMER_STDOUT")) return;
        ::setenv("ROAMER_STDOUT", "file", 1);
        set = true;
    }
    ~OutputNoted() {
        if (set) ::unsetenv("ROAMER_STDOUT");
    }
    OutputNoted(const OutputNoted&) = delete;
    OutputNoted& operator=(const OutputNoted&) = delete;
};

// Starts argv and waits.
int spawn_and_wait(const std::vector<std::string>& words, const Redirect& redirect) {
    std::vector<char*> argv;
    // The pointers refer into words, which therefore must not change or go away before the spawn.
    // The cast only satisfies the char* const[] signature.
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    SpawnSetup setup(redirect, host_working_directory(), machine::config.headless);
    pid_t child = -1;
    bool search = words[0].find('/') == std::string::npos;
    // posix_spawn returns the error number instead of setting errno, which is why the result is
    // kept in failed and copied to errno below.
    int failed = (search ? posix_spawnp : posix_spawn)(&child, argv[0], &setup.actions,
                                                       &setup.attributes, argv.data(), environ);
    int status = 0;
    // A signal handled during the wait interrupts waitpid with EINTR; without the retry the child
    // would be left running and its status lost.
    while (!failed && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    errno = failed; // why nothing started
    return failed ? -1 : exit_status(status);
}

void write_standard_output(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// A host program on the screen: a pseudo-terminal relayed into the cells.
int run_on_terminal(const std::vector<std::string>& words, const Redirect& redirect) {
    bool headless = machine::config.headless;
    // The hooks are the relay's only link to the machine here: keys come in through take_key, with
    // -1 for none, and finished cells go out through show.
    host_terminal::Hooks hooks;
    hooks.wake_fd = headless ? -1 : screen_link::wake_descriptor();
    hooks.drain = [] { return screen_link::drain(); };
    hooks.take_key = [] {
        std::optional<machine::BiosKey> key = keyboard::take();
        return key ? int{*key} : -1;
    };
    hooks.window_closed = [] { return keyboard::window_closed(); };
    hooks.overdue = [] { return keyboard::quit_overdue(); };
    hooks.show = [](const screen::TextScreen& cells) {
        // The cells are stored before the notice goes out, so whoever it wakes finds the new
        // picture.
        screen::shared().text = cells;
        screen_link::notify_change();
    };
    // Without a window the program's output is also passed on to standard output, flushed piece by
    // piece.
    if (headless) hooks.echo = write_standard_output;
    return host_terminal::run(words, host_working_directory(), redirect.input, redirect.output,
                              screen::shared().text, hooks);
}

// Host programs use the screen through a pseudo-terminal, unless they are
// the machine's own, which draw on it themselves.
bool needs_terminal(const std::string& host_path) {
    // When neither holds, the console is not on the machine's screen, and the child simply
    // inherits the host terminal.
    bool cells = machine::config.headless || screen_link::console_on_screen();
    return cells && !machine_note::is_machine_program(host_path);
}

// Wraps both ways of starting a child in the same steps: save the session, leave raw mode, run,
// reload, return to raw mode. The save has to come before the start and the reload after the end,
// or changes the child makes to the session would be missed or overwritten.
int run_words(const std::vector<std::string>& words, const Redirect& redirect, bool on_terminal) {
    keyboard::end_if_overdue();
    machine::session_save();
    // Text still buffered here would otherwise appear after the child's own output.
    std::fflush(stdout);
    bool was_raw = terminal::is_raw();
    terminal::restore();
    int status = 0;
    {
        // Both guards live only for this block, so signals and environment are back as they were
        // before the session is reloaded.
        InterruptsIgnored ignored;
        OutputNoted noted(redirect);
        status = on_terminal ? run_on_terminal(words, redirect) : spawn_and_wait(words, redirect);
    }
    // Reloading and entering raw mode may change errno, yet run_dos_binary needs the spawn's error
    // for its message.
    int why = errno;
    machine::session_reload();
    if (was_raw) terminal::enter_raw();
    errno = why;
    return status;
}

// A DOS binary that cannot start: one line, and ERRORLEVEL 255.
int cannot_run(const std::string& dos_name, const std::string& reason) {
    console::write_text("Cannot run " + dos_name + ": " + reason + "\n", false);
    return 255;
}

int run_dos_binary(const std::string& host_path, const std::string& dos_name,
                   const std::vector<std::string>& args, const Redirect& redirect) {
    const std::string& emulator = machine::config.dos_emulator;
    if (emulator.empty()) return cannot_run(dos_name, "no DOS emulator is set in the machine file");
    // Only this exact word selects the built-in DOSBox path; "dosbox -exit" is treated as an
    // ordinary emulator line.
    if (emulator == "dosbox") {
        if (host_io::find_on_path("dosbox").empty())
            return cannot_run(dos_name, "DOSBox is not installed (apt install dosbox), or set "
                                        "dos_emulator in the machine file");
        // A run that could not start has said why where it knows.
        int status = dosbox::run(host_path, args, redirect);
        return status < 0 ? 255 : status;
    }
    std::vector<std::string> words = emulator_line(emulator, host_path, args);
    // words[0] exists even for a line of blanks, since emulator_line places the program in any
    // case.
    if (std::string fault = emulator_fault(words[0]); !fault.empty())
        return cannot_run(dos_name, "the DOS emulator " + words[0] + " " + fault);
    int status = run_words(words, redirect, false);
    // A negative status means the spawn failed; errno still holds the reason, carried through
    // run_words.
    if (status < 0)
        return cannot_run(dos_name, "the DOS emulator " + words[0] +
                                        " could not be started: " + std::strerror(errno));
    return status;
}

} // namespace

// Resolves the DOS path to a host file, then dispatches on its kind. A path that fails to parse,
// names only the root, hits a hard disk failure or leads to no entry gives -1.
int run(const std::string& dos_path, const std::vector<std::string>& args, Redirect redirect) {
    names::note_change(); // whatever the program does to a folder is read again
    dospath::Path path;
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
        return run_words(words, redirect, needs_terminal(found.host_path));
    }
    case Kind::dos: return run_dos_binary(found.host_path, dos_name, args, redirect);
    case Kind::none: break;
    }
    return -1;
}

// The first match wins, and entries without "=" are passed over. "Path=C:\DOS" is found under
// "PATH". The iterator points into the caller's vector and is valid only as long as that is
// unchanged.
std::vector<std::string>::const_iterator find_variable(const std::vector<std::string>& environment,
                                                       std::string_view name) {
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        std::size_t equals = it->find('=');
        if (equals != std::string::npos &&
            text::equal_ignoring_case(std::string_view(*it).substr(0, equals), name))
            return it;
    }
    return environment.end();
}

std::string getenv(const std::string& name) {
    // This is the machine's own environment, separate from the host's one that std::getenv reads.
    const std::vector<std::string>& environment = machine::state.environment;
    auto it = find_variable(environment, name);
    // The cut is at the first "=", so a value may contain more of them: "OPT=A=B" gives "A=B".
    return it == environment.end() ? "" : it->substr(it->find('=') + 1);
}

} // namespace programs

int dos::spawnv(int mode, const char* path, char* const argv[]) {
    // Only the waiting mode is supported; others fail before anything is traced or started.
    if (mode != dos_values::spawn_wait || !path) return -1;
    std::vector<std::string> args;
    // argv[0] is the caller's name for the program and is dropped, as path already identifies it.
    // A null or empty argv means no arguments.
    for (int i = 1; argv && argv[0] && argv[i]; ++i) args.push_back(argv[i]);
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    machine::trace_event("spawnv " + machine::trace_words(words));
    return programs::run(path, args);
}

int dos::system(const char* command) {
    // A null command counts as an empty one, and both start COMSPEC without arguments.
    std::string text = command ? command : "";
    // The command is one argument: quoted when it holds a blank.
    machine::trace_event("system " + (text.empty() ? text : machine::trace_words({text})));
    std::string comspec = programs::getenv("COMSPEC");
    if (comspec.empty()) return -1;
    if (text.empty()) return programs::run(comspec, {});
    // The text is handed over unsplit: "DIR /W" arrives as one argument after /C, leaving its
    // parsing to the command interpreter.
    return programs::run(comspec, {"/C", text});
}

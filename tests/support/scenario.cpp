// A machine of its own for one scenario test. The real binaries run in a
// child process with a machine file written here, so nothing of the user's
// own machine (drives, session, display) is touched.
#include "tests/support/scenario.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare environ.
extern char** environ;

namespace scenario {

namespace fs = std::filesystem;

namespace {

// Long enough for the sanitizer build on a busy machine; a run that takes
// this long is hung, not slow.
constexpr std::chrono::milliseconds run_timeout = std::chrono::seconds(90);

// Throws rather than calling exit, so locals such as PngReader are still destroyed on the way out.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("scenario: " + what);
}

// The part before '=', without trailing blanks and in lower case, so that spellings of one key
// compare equal: "PATH = x" and "path=y" both give "path". Without a '=' the whole line counts as
// the key. Leading blanks are kept.
std::string key_of(const std::string& line) {
    auto end = line.find('=');
    std::string key = line.substr(0, end);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// ---- Reading a snap back ----

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    // Frees whatever read_snap had acquired by the time it returned or threw. The info pointer is
    // passed only when there is one, since read_snap may fail between the two libpng allocations.
    ~PngReader() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

// The snap lives in the caller's frame, so nothing this function changes
// after setjmp is a local of it.
bool read_png_into(PngReader& reader, Snap& snap, std::string& fault) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    // libpng reports a fatal error by longjmp, which lands here with a nonzero value; read_snap
    // installs no error callback, so the default handler makes that jump. The jump point has to be
    // set before the first call that can fail. The handles are left to ~PngReader in the caller.
    if (setjmp(png_jmpbuf(png))) {
        fault = "libpng could not read it";
        return false;
    }
    png_init_io(png, reader.file);
    png_read_info(png, info);
    // The code below relies on one byte per pixel: a row is then exactly width bytes, which is how
    // pixels is sized. A smaller bit depth would pack several pixels into a byte.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        fault = "not an 8-bit palette image";
        return false;
    }
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    // Each entry is packed as 0xRRGGBB: red 0xAA, green 0x55 and blue 0x00 give 0xAA5500.
    for (int i = 0; i < count; ++i)
        snap.palette.push_back(static_cast<std::uint32_t>(entries[i].red) << 16 |
                               static_cast<std::uint32_t>(entries[i].green) << 8 | entries[i].blue);
    snap.width = static_cast<int>(png_get_image_width(png, info));
    snap.height = static_cast<int>(png_get_image_height(png, info));
    snap.pixels.resize(static_cast<std::size_t>(snap.width) * snap.height);
    // Row y starts at y * width, the layout Snap::at indexes: with a width of 640, row 2 begins at
    // byte 1280.
    for (int y = 0; y < snap.height; ++y)
        png_read_row(png, snap.pixels.data() + static_cast<std::size_t>(y) * snap.width, nullptr);
    png_read_end(png, nullptr);
    return true;
}

// ---- Running a child ----

std::vector<std::string> child_environment(const fs::path& machine_file) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        std::string_view name = text.substr(0, text.find('='));
        // These would tie the child to the user's session or display. ROAMER_MACHINE is dropped
        // here and added once at the end, so the child never sees two values of it.
        if (name == "ROAMER_SESSION" || name == "ROAMER_MACHINE" || name == "DISPLAY" ||
            name == "WAYLAND_DISPLAY")
            continue;
        env.emplace_back(text);
    }
    env.push_back("ROAMER_MACHINE=" + machine_file.string());
    return env;
}

// Builds the null-terminated array execve takes. It borrows the strings' own buffers, so words has
// to outlive the result and stay unchanged while it is in use.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (auto& word : words) result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

// The child gets its own process group, so a hung one is killed with all it
// started.
[[noreturn]] void exec_child(const fs::path& cwd, char* const* argv, char* const* envp, int out_fd,
                             int err_fd) {
    // The parent makes the same call in run_until, since either process may run first after the
    // fork; the later call changes nothing.
    setpgid(0, 0);
    int null_fd = ::open("/dev/null", O_RDONLY);
    // dup2 leaves close-on-exec off on the copies, so 0, 1 and 2 survive execve while the pipes'
    // original descriptors, opened with O_CLOEXEC, close by themselves.
    if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
        _exit(126);
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp);
    // Reached only when execve failed. _exit skips the exit handlers and stream buffers the child
    // inherited from the test process, which would otherwise run or be flushed twice.
    _exit(127);
}

// Reads both pipes to their end or until the deadline; false on timeout.
// Reads the run's output until it ends (true), the limit passes or stop
// holds (false); stop is looked at every 20 ms.
bool collect(int out_fd, int err_fd, Result& result, std::chrono::milliseconds limit,
             const std::function<bool()>& stop = {}) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    while (open_count > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (stop && stop())) return false;
        int timeout = static_cast<int>(stop ? std::min<long long>(left.count(), 20) : left.count());
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    return true;
}

// Reaps the child and turns its end into one number: its own exit code, or 128 plus the signal, so
// SIGKILL (9) gives 137. A failed waitpid gives -1.
int wait_status(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A /proc file's text; "" once its process is gone. Read with read(2): a
// stream throws when the process ends under it (ESRCH).
std::string proc_text(const fs::path& path) {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

// Whether a process of the group is still there and not yet a zombie (one
// that has closed its files, locks included).
bool group_alive(pid_t group) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string text = proc_text(entry.path() / "stat");
        std::size_t name_end = text.rfind(')');
        if (name_end == std::string::npos) continue;
        std::istringstream fields(text.substr(name_end + 1));
        char state = 0;
        long parent = 0, process_group = 0;
        fields >> state >> parent >> process_group;
        if (process_group == group && state != 'Z') return true;
    }
    return false;
}

// A process that has not yet closed its files: there, and not a zombie. (Its
// environment reads empty while it exits, before its files are closed.)
bool holds_files(pid_t pid) {
    std::string text = proc_text("/proc/" + std::to_string(pid) + "/stat");
    std::size_t name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] != 'Z';
}

// SIGKILL ends a process some time after it is sent: wait until the whole
// group is gone, so that nothing it held is still held.
void wait_until_gone(pid_t group) {
    // Gives up silently after ten seconds, so a process that will not go away cannot hang the test
    // run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (group_alive(group) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Whether a NUL-separated environment holds the entry.
bool environment_holds(const std::string& environment, const std::string& entry) {
    for (std::size_t at = 0; at < environment.size();) {
        std::size_t end = environment.find('\0', at);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(at, end - at, entry) == 0) return true;
        at = end + 1;
    }
    return false;
}

} // namespace

std::vector<pid_t> Machine::processes() const {
    std::string mark = "ROAMER_MACHINE=" + (root_ / "machine.ini").string();
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A zombie's environment reads empty: only live processes count.
        if (environment_holds(proc_text(entry.path() / "environ"), mark))
            found.push_back(std::stoi(name));
    }
    return found;
}

Snap read_snap(const fs::path& png_path) {
    PngReader reader;
    reader.file = std::fopen(png_path.c_str(), "rb");
    if (!reader.file) fail("no snap " + png_path.string());
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    // One check serves both allocations: without png, info is never created and stays null.
    if (!reader.info) fail("libpng could not start");
    Snap snap;
    std::string fault;
    if (!read_png_into(reader, snap, fault)) fail(png_path.string() + ": " + fault);
    return snap;
}

EnvironmentVariable::EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
}

EnvironmentVariable::~EnvironmentVariable() {
    if (saved_)
        ::setenv(name_, saved_->c_str(), 1);
    else
        ::unsetenv(name_);
}

Machine::Machine() {
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards. root_
    // has to be set before map_drive, which builds its path from it.
    std::string pattern = (fs::temp_directory_path() / "roamer-scenario-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "snaps");
    map_drive('C');
}

Machine::~Machine() {
    // With an error code, a folder that cannot be removed does not throw out of the destructor,
    // which would end the test process.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path Machine::drive(char letter) const {
    return root_ /
           std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
}

fs::path Machine::map_drive(char letter, bool removable, bool create) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    fs::path dir = drive(upper);
    if (create) fs::create_directories(dir);
    // Gives "C = /tmp/x/c", or "A = removable /tmp/x/a" for a removable drive. Whether the folder
    // is made depends on create alone.
    std::string line =
        std::string(1, upper) + " = " + (removable ? "removable " : "") + dir.string();
    // Mapping a letter again replaces its line, so there is at most one line per letter.
    std::erase_if(drive_lines_, [upper](const std::string& old) { return old[0] == upper; });
    drive_lines_.push_back(line);
    return dir;
}

// Only stores the line; write_machine_file merges it when the next run starts. Order counts: of
// two lines with the same key in one section, the later wins.
void Machine::set(const std::string& section, const std::string& line) {
    extra_.emplace_back(section, line);
}

void Machine::keys(const std::string& script) {
    write(root_ / "script.keys", script);
}

void Machine::install_programs(const std::string& dos_dir) {
    fs::path dir = drive('C') / dos_dir;
    fs::create_directories(dir);
    const fs::path built = ROAMER_DIR;
    auto copy = [&](const char* name, const fs::path& to) {
        if (!fs::exists(built / name)) fail(std::string(name) + " is not built");
        fs::copy_file(built / name, to / name, fs::copy_options::overwrite_existing);
    };
    copy("ROAMERC.EXE", dir);
    copy("EGAVGA.BGI", dir);
    // This one goes to the root of the drive whatever dos_dir is, because COMSPEC in the machine
    // file names C:\COMMAND.COM.
    copy("COMMAND.COM", drive('C'));
}

fs::path Machine::write(const fs::path& host_path, const std::string& bytes, bool executable) {
    fs::path path = host_path.is_absolute() ? host_path : root_ / host_path;
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so the check after it also catches an error that shows only
    // then, such as a full disk.
    out.close();
    if (!out) fail("cannot write " + path.string());
    if (executable)
        fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    return path;
}

void Machine::write_machine_file() const {
    struct Section {
        const char* name;
        std::vector<std::string> lines;
    };
    std::vector<Section> sections = {
        {"drives", drive_lines_},
        {"environment", {"COMSPEC = C:\\COMMAND.COM", "PATH = C:\\;C:\\ROAMER", "PROMPT = $P$G"}},
        {"video", {"backend = headless"}},
        {"headless", {"keys = script.keys", "snapdir = snaps", "trace = trace.log"}},
        // DOS binaries only where a test asks for DOSBox.
        {"programs", {"dos_emulator ="}},
    };
    // Named copies, not a structured binding: clang 14 cannot capture one.
    for (const auto& extra : extra_) {
        const std::string& name = extra.first;
        const std::string& line = extra.second;
        auto found = std::find_if(sections.begin(), sections.end(),
                                  [&](const Section& s) { return name == s.name; });
        if (found == sections.end()) found = sections.insert(sections.end(), {name.c_str(), {}});
        // A line given by the test replaces the harness's line of that key.
        std::erase_if(found->lines,
                      [&](const std::string& old) { return key_of(old) == key_of(line); });
        found->lines.push_back(line);
    }
    std::ostringstream text;
    for (const auto& section : sections) {
        text << '[' << section.name << "]\n";
        for (const auto& line : section.lines) text << line << '\n';
        text << '\n';
    }
    std::ofstream out(root_ / "machine.ini", std::ios::trunc);
    out << text.str();
    if (!out) fail("cannot write the machine file");
}

Result Machine::run(const std::string& program, const std::vector<std::string>& args,
                    const fs::path& host_cwd) {
    return run_until(run_timeout, true, program, args, host_cwd);
}

Result Machine::run_killed_after(std::chrono::milliseconds after, const std::string& program,
                                 const std::vector<std::string>& args, const fs::path& host_cwd) {
    return run_until(after, false, program, args, host_cwd);
}

Result Machine::run_killed_once(const std::function<bool()>& ready, const std::string& program,
                                const std::vector<std::string>& args, const fs::path& host_cwd) {
    return run_until(std::chrono::seconds(60), true, program, args, host_cwd, ready);
}

Result Machine::run_until(std::chrono::milliseconds limit, bool limit_is_a_hang,
                          const std::string& program, const std::vector<std::string>& args,
                          const fs::path& host_cwd, const std::function<bool()>& stop) {
    write_machine_file();
    fs::path path =
        program.find('/') == std::string::npos ? fs::path(ROAMER_DIR) / program : fs::path(program);
    std::vector<std::string> words = {path.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> env = child_environment(root_ / "machine.ini");
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(env);
    fs::path cwd = host_cwd.empty() ? drive('C') : host_cwd;

    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe failed");
    if (pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe failed");
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) exec_child(cwd, argv.data(), envp.data(), out_pipe[1], err_pipe[1]);
    setpgid(pid, pid); // also here, so the kill below cannot miss the group
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    Result result;
    bool stopped = false;
    auto stop_now = [&] { return stopped = stop && stop(); };
    bool finished = collect(out_pipe[0], err_pipe[0], result, limit, stop_now);
    if (!finished) {
        std::vector<pid_t> started = processes();
        ::kill(-pid, SIGKILL);
        // What the run started outside its group (DOSBox's) ends after it:
        // the next run must not find the session still held.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::any_of(started.begin(), started.end(), holds_files) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (limit_is_a_hang && !stopped)
            ADD_FAILURE() << program << " did not end within "
                          << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                          << " s and was killed; stderr so far:\n"
                          << result.err;
    }
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    result.exit_code = wait_status(pid);
    if (!finished) wait_until_gone(pid);
    return result;
}

Snap Machine::snap(const std::string& name) const {
    return read_snap(root_ / "snaps" / name);
}

std::string Machine::trace() const {
    fs::path path = root_ / "trace.log";
    // A run that left no trace file gives "", where read would throw.
    return fs::exists(path) ? read(path) : std::string();
}

std::string Machine::read(const fs::path& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    if (!in) fail("cannot read " + host_path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace scenario

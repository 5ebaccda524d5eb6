// The DOSBox hand-off: a work folder in the session directory holding the
// configuration, RUN.BAT, a private HOME and views of links named by the
// machine's DOS names; DOSBox started with an argument vector and waited for.
#include "platform/programs/dosbox.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/base/host_io.h"
#include "platform/base/text_case.h"
#include "platform/console/console.h"
#include "platform/display/screen_shared.h"
#include "platform/dos/critical.h"
#include "platform/dos/dospath.h"
#include "platform/dos/names.h"
#include "platform/keys/dos_layouts.h"
#include "platform/link/screen_link.h"
#include "platform/programs/dosbox_launch.h"
#include "platform/programs/dosbox_screen.h"
#include "platform/session/machine.h"
#include "platform/session/session.h"
#include "platform/session/trace.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

// A place the program's files are seen from: a drive letter and a
// directory, the host folder behind it, and whether DOSBox's own short names
// would agree with the machine's there.
struct Place {
    int drive = -1;
    std::string dos_dir;  // "GAMES\OLD"
    std::string host_dir; // its host folder
    bool plain = true;    // every name on the way and inside is its own DOS name
};

bool own_name(const names::Entry& entry) {
    return text::equal_ignoring_case(std::string_view(entry.host_name), entry.dos_name);
}

// The entries' names of host_dir are their own DOS names.
bool plain_entries(const std::string& host_dir, bool is_root) {
    const names::Directory* dir = names::read_directory(host_dir, is_root);
    if (!dir) return false;
    for (const names::Entry& entry : dir->entries)
        if (!own_name(entry)) return false;
    return true;
}

// The drive and DOS directory of a host folder inside a mapped drive.
std::optional<Place> place_of_host(const std::string& host_dir) {
    Place best;
    std::size_t best_length = 0;
    for (int d = 0; d < 26; ++d) {
        const machine::Drive& drive = machine::config.drives[d];
        std::string root = drive.host_dir == "/" ? "" : drive.host_dir;
        if (!drive.mapped || (host_dir != drive.host_dir && !host_dir.starts_with(root + "/")))
            continue;
        if (best.drive < 0 || root.size() > best_length) {
            best.drive = d;
            best_length = root.size();
        }
    }
    if (best.drive < 0) return std::nullopt;
    std::string parent = machine::config.drives[best.drive].host_dir;
    fs::path relative = fs::path(host_dir).lexically_relative(parent);
    for (const fs::path& part : relative) {
        if (part == ".") continue;
        const names::Directory* dir = names::read_directory(parent, best.dos_dir.empty());
        if (!dir) return std::nullopt;
        const names::Entry* found = nullptr;
        for (const names::Entry& entry : dir->entries)
            if (entry.host_name == part.string()) found = &entry;
        if (!found) return std::nullopt;
        best.plain = best.plain && own_name(*found);
        best.dos_dir += (best.dos_dir.empty() ? "" : "\\") + std::string(found->dos_name);
        parent += "/" + part.string();
    }
    best.host_dir = host_dir;
    best.plain = best.plain && plain_entries(host_dir, best.dos_dir.empty());
    return best;
}

std::optional<Place> current_place() {
    dospath::Path current;
    if (!dospath::parse(".", current)) return std::nullopt;
    try {
        dospath::Located found = dospath::locate(current);
        if (found.found != dospath::Found::entry) return std::nullopt;
        return place_of_host(found.host_path);
    } catch (const critical::HardFail&) {
        return std::nullopt;
    }
}

// Letters no drive uses, from Y down (Z is DOSBox's own).
std::vector<char> spare_letters() {
    std::vector<char> letters;
    for (int d = 24; d >= 3; --d)
        if (!machine::config.drives[d].mapped) letters.push_back(static_cast<char>('A' + d));
    return letters;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_all(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string read_descriptor(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
        if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

void say(const std::string& line) {
    console::write_text(line + "\n", false);
}

// Removes the work folder whatever happens to the run.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

fs::path make_work_folder() {
    std::string base = machine::session_dir();
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string templ = base + "/dosbox-XXXXXX";
    return ::mkdtemp(templ.data()) ? fs::path(templ) : fs::path();
}

// The mounts of every ready drive; false when a drive's path cannot be
// written into the configuration.
void mount_drives(Plan& plan) {
    for (int d = 0; d < 26; ++d) {
        const machine::Drive& drive = machine::config.drives[d];
        if (drive.mapped && critical::drive_ready(d) && batch_safe(drive.host_dir))
            plan.mounts.push_back({static_cast<char>('A' + d), drive.host_dir, drive.removable});
    }
}

// Where the program and the current directory are seen from: their own
// drive when DOSBox's names agree there, else a view at a spare letter.
bool place_in(Plan& plan, const Place& place, const fs::path& folder, View& view,
              std::vector<char>& spare, char& letter, std::string& directory) {
    if (place.plain) {
        letter = static_cast<char>('A' + place.drive);
        directory = place.dos_dir;
        return true;
    }
    view.folder = folder.string();
    view.host_dir = place.host_dir;
    view.is_root = place.dos_dir.empty();
    view.shown = std::string(1, static_cast<char>('A' + place.drive)) + ":\\" + place.dos_dir +
                 (place.dos_dir.empty() ? "" : "\\");
    if (spare.empty() || !make_view(view)) return false;
    letter = spare.back();
    spare.pop_back();
    plan.mounts.push_back({letter, view.folder, false});
    directory.clear();
    return true;
}

// What the program changed in the views goes to the real folders, however
// the run ended.
void carry_back_views(const View& here, const View& program) {
    for (const View* view : {&here, &program})
        if (!view->folder.empty())
            for (const std::string& line : carry_back(*view)) say(line);
}

std::string dos_program_text(const Place& program_place, const std::string& host_path) {
    const names::Directory* dir =
        names::read_directory(program_place.host_dir, program_place.dos_dir.empty());
    if (!dir) return "";
    std::string leaf = fs::path(host_path).filename().string();
    for (const names::Entry& entry : dir->entries)
        if (entry.host_name == leaf) return entry.dos_name;
    return "";
}

std::string keyboard_layout() {
    if (!machine::config.dos_keyboard.empty()) return machine::config.dos_keyboard;
    // As the desktop has it now: a layout switched since the last program counts.
    std::string code = dos_layouts::from_desktop(screen_link::desktop_layout());
    return code.empty() ? "us" : code;
}

void plan_machine(Plan& plan, const fs::path& work) {
    for (const std::string& entry : machine::state.environment)
        if (batch_safe(entry) && !entry.starts_with("COMSPEC=")) plan.environment.push_back(entry);
    plan.sound = !machine::config.headless;
    plan.cycles = machine::config.dos_cycles.empty() ? "auto" : machine::config.dos_cycles;
    plan.keyboard = keyboard_layout();
    plan.mapper_file = (work / "home" / "mapper.map").string();
    plan.captures = (work / "capture").string();
}

// The mounts, the places of the program and of the current directory, and
// the rest of the machine; false when DOSBox could not be given them.
bool plan_run(Plan& plan, const fs::path& work, const Place& current, const Place& program_place,
              const std::string& name, const std::vector<std::string>& args, View& here,
              View& program) {
    std::error_code error;
    for (const char* folder : {"run", "home", "capture"})
        fs::create_directory(work / folder, error);
    mount_drives(plan);
    std::vector<char> spare = spare_letters();
    if (spare.empty()) return false;
    plan.work = spare.back();
    spare.pop_back();
    plan.mounts.push_back({plan.work, (work / "run").string(), false});
    std::string program_dir;
    char program_letter = 'C';
    if (!place_in(plan, current, work / "here", here, spare, plan.drive, plan.directory))
        return false;
    if (current.host_dir == program_place.host_dir) {
        program_letter = plan.drive;
        program_dir = plan.directory;
    } else if (!place_in(plan, program_place, work / "program", program, spare, program_letter,
                         program_dir)) {
        return false;
    }
    plan.program = std::string(1, program_letter) + ":\\" + program_dir +
                   (program_dir.empty() ? "" : "\\") + name;
    plan.args = args;
    plan_machine(plan, work);
    return true;
}

} // namespace

int run(const std::string& host_path, const std::vector<std::string>& args,
        programs::Redirect redirect) {
    std::optional<Place> program_place = place_of_host(fs::path(host_path).parent_path().string());
    std::optional<Place> current = current_place();
    std::string name = program_place ? dos_program_text(*program_place, host_path) : "";
    std::string shown = program_place
                            ? std::string(1, static_cast<char>('A' + program_place->drive)) +
                                  ":\\" + program_place->dos_dir +
                                  (program_place->dos_dir.empty() ? "" : "\\") + name
                            : host_path;
    // A run that cannot start is traced here; one that starts, once it knows
    // where it shows.
    auto not_started = [&] {
        machine::trace_event("dosbox " + traced_words(shown, args, false));
        return -1;
    };
    for (const std::string& arg : args)
        if (!batch_safe(arg)) {
            say("Cannot run " + shown + ": an argument holds < > | or a quote");
            return not_started();
        }
    WorkFolder work{make_work_folder()};
    if (!program_place || !current || name.empty() || work.path.empty()) return not_started();
    Plan plan;
    View here, program;
    if (!plan_run(plan, work.path, *current, *program_place, name, args, here, program))
        return not_started();
    plan.capture_output = redirect.output >= 0;
    plan.feed_input = redirect.input >= 0;
    if (plan.feed_input) write_all(work.path / "run" / "IN.TXT", read_descriptor(redirect.input));
    int start_row = screen::shared().text.cursor_row;
    int status = -1;
    Ending ending = Ending::ended;
    bool started = write_run_files(plan, work.path) &&
                   show_and_run(work.path, plan, shown, args, status, ending);
    After after = read_after(read_all(work.path / "run" / "AFTER.DAT"));
    if (started) bring_back_screen(after, start_row);
    // The program's redirected output first, then the lines of the carry-back.
    if (started && plan.capture_output)
        host_io::write_fully(redirect.output, read_all(work.path / "run" / "OUT.TXT"));
    carry_back_views(here, program);
    if (!started) return -1;
    if (ending == Ending::limited) {
        say(shown + " did not end in 10 seconds: DOSBox was stopped");
        return 255;
    }
    int code = exit_code_of(read_all(work.path / "run" / "CODE.TXT"));
    return code < 0 ? 255 : code;
}

} // namespace dosbox

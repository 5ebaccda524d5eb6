// The DOSBox hand-off: a work folder in the session directory holding the
// configuration, RUN.BAT and a private HOME, views of the drives whose way
// needs the machine's names; DOSBox started with an argument vector and
// waited for, the views carried back after it.
#include "platform/dosbox/dosbox.h"
#include "platform/dosbox/dosbox_config.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/base/host_io.h"
#include "platform/console/console.h"
#include "platform/display/screen_shared.h"
#include "platform/dosbox/dosbox_launch.h"
#include "platform/dosbox/dosbox_plan.h"
#include "platform/dosbox/dosbox_screen.h"
#include "platform/keys/dos_layouts.h"
#include "platform/link/screen_link.h"
#include "platform/session/machine.h"
#include "platform/session/session.h"
#include "platform/session/trace.h"

namespace dosbox {

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A redirection's target in the work folder: a link to this process's
// descriptor, which DOSBox opens as the file (or device) itself, so the
// bytes stream to and from it as the program writes and reads them.
bool link_descriptor(const fs::path& link, int fd) {
    std::string target = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

void say(const std::string& line) {
    console::write_text(line + "\n", false);
}

// Removes the work folder whatever happens to the run, unless a kept
// DOSBox still has it.
struct WorkFolder {
    fs::path path;
    bool kept = false;
    ~WorkFolder() {
        std::error_code ignored;
        if (!path.empty() && !kept) fs::remove_all(path, ignored);
    }
};

// The lifeline a new kept DOSBox's owner was given, closed here after the run.
struct Lifeline {
    int fd = -1;
    ~Lifeline() {
        if (fd >= 0) ::close(fd);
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

// The mounts and views, the program's place and the rest of the machine;
// false when DOSBox could not be given them.
bool plan_run(Plan& plan, const fs::path& work, const Place& program_place, const std::string& name,
              const std::vector<std::string>& args, std::string& views) {
    std::error_code error;
    for (const char* folder : {"run", "home", "capture"})
        fs::create_directory(work / folder, error);
    auto views_at = [&] { return views = views_folder(machine::session_dir()); };
    if (!plan_drives(plan, program_place, views_at, (work / "run").string())) return false;
    plan.program = std::string(1, static_cast<char>('A' + program_place.drive)) + ":\\" +
                   program_place.dos_dir + (program_place.dos_dir.empty() ? "" : "\\") + name;
    plan.args = args;
    plan_machine(plan, work);
    return true;
}

// A kept DOSBox's run folder as a fresh one would be: what the program
// before left there goes (the loop, the programs and DONE stay).
void clear_run_folder(const fs::path& work) {
    for (const char* name : {"OUT.TXT", "IN.TXT", "CODE.TXT", "AFTER.DAT", "SHOWN", "GO"})
        ::unlink((work / "run" / name).c_str());
}

// What the kept DOSBox had for the program before, for RUN.BAT to undo.
void plan_keeping(Plan& plan, const Keeping& keeping) {
    plan.keep = keeping.wanted;
    plan.cycles_before = plan.cycles;
    if (!keeping.kept) return;
    const Kept& kept = *keeping.kept;
    plan.reused = true;
    plan.unmount = kept.mounted;
    plan.keyboard_before = kept.keyboard;
    plan.cycles_before = kept.cycles;
    for (const std::string& name : kept.names) {
        bool given = std::any_of(
            plan.environment.begin(), plan.environment.end(),
            [&](const std::string& entry) { return entry.substr(0, entry.find('=')) == name; });
        if (!given) plan.unset.push_back(name);
    }
}

// The views of the plan, made fresh; what an earlier run of this session
// left there (its process killed) is carried back first.
bool show_views(const Plan& plan, const std::string& folder, Views& views) {
    if (plan.views.empty()) return true;
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder, error)))
        for (const std::string& line : carry_back_left(folder)) say(line);
    return make_views(folder, machine::session_dir(), plan.views, views);
}

} // namespace

namespace {

constexpr int not_resumed = -2;

// The program as DOS names it, "D:\GAMES\PLAY.EXE"; its host path when it
// is on none of the machine's drives.
std::string shown_name(const std::optional<Place>& place, const std::string& name,
                       const std::string& host_path) {
    if (!place) return host_path;
    return std::string(1, static_cast<char>('A' + place->drive)) + ":\\" + place->dos_dir +
           (place->dos_dir.empty() ? "" : "\\") + name;
}

// The run's work folder and plan: the kept DOSBox's folder when one serves.
// A kept DOSBox's folder keeps its letter; the machine's drives changed
// under it would give another, and so another DOSBox.
bool prepare(Keeping& keeping, WorkFolder& work, Plan& plan, std::string& views_at,
             const Place& place, const std::string& name, const std::vector<std::string>& args) {
    work.kept = keeping.kept.has_value();
    work.path = keeping.kept ? fs::path(keeping.kept->work) : make_work_folder();
    if (work.path.empty()) return false;
    bool planned = plan_run(plan, work.path, place, name, args, views_at);
    if (planned && keeping.kept && plan.work != keeping.kept->work_letter) {
        end_kept(machine::session_dir(), *keeping.kept);
        keeping = Keeping{};
        work.path = make_work_folder();
        work.kept = false;
        plan = Plan{};
        planned = !work.path.empty() && plan_run(plan, work.path, place, name, args, views_at);
    }
    if (!planned) return false;
    plan_keeping(plan, keeping);
    if (keeping.kept) clear_run_folder(work.path);
    return true;
}

// The run's exit code once DOSBox has shown it.
int outcome(const fs::path& work, const std::string& shown, bool started, Ending ending) {
    if (!started) return -1;
    if (ending == Ending::limited) {
        say(shown + " did not end in 10 seconds: DOSBox was stopped");
        return 255;
    }
    int code = exit_code_of(read_all(work / "run" / "CODE.TXT"));
    return code < 0 ? 255 : code;
}

int run_once(const std::string& host_path, const std::vector<std::string>& args,
             host_io::Redirect redirect) {
    std::optional<Place> program_place = place_of_host(fs::path(host_path).parent_path().string());
    std::string name =
        program_place ? dos_name_in(*program_place, fs::path(host_path).filename().string()) : "";
    std::string shown = shown_name(program_place, name, host_path);
    // A run that cannot start is traced here; one that starts, once it knows
    // where it shows.
    auto not_started = [&](const std::string& reason) {
        say("Cannot run " + shown + ": " + reason);
        machine::trace_event("dosbox " + traced_words(shown, args, false));
        return -1;
    };
    for (const std::string& arg : args)
        if (!batch_safe(arg)) return not_started("an argument holds < > | or a quote");
    if (!program_place || name.empty()) return not_started("it is on none of the machine's drives");
    Keeping keeping = choose_keeping(!machine::config.headless);
    Lifeline lifeline{keeping.lifeline};
    WorkFolder work;
    Plan plan;
    std::string views_at;
    Views views;
    bool prepared = prepare(keeping, work, plan, views_at, *program_place, name, args);
    if (!prepared || !show_views(plan, views_at, views)) {
        remove_views(views);
        return not_started(work.path.empty()
                               ? std::string("no folder for the run: ") + std::strerror(errno)
                               : "its drives cannot be shown to DOSBox");
    }
    plan.capture_output =
        redirect.output >= 0 && link_descriptor(work.path / "run" / "OUT.TXT", redirect.output);
    plan.feed_input =
        redirect.input >= 0 && link_descriptor(work.path / "run" / "IN.TXT", redirect.input);
    if (!write_run_files(plan, work.path)) {
        int error = errno;
        remove_views(views);
        return not_started(std::string("its run files cannot be written: ") + std::strerror(error));
    }
    int start_row = screen::shared().text.cursor_row;
    int status = -1;
    Ending ending = Ending::ended;
    bool started = show_and_run(work.path, plan, shown, args, status, ending, keeping);
    work.kept = keeping.kept_after;
    After after = read_after(read_all(work.path / "run" / "AFTER.DAT"));
    if (started) bring_back_screen(after, start_row);
    // DOSBox wrote the redirected output through a file of its own: ours goes on after it.
    if (plan.capture_output) ::lseek(redirect.output, 0, SEEK_END);
    for (const std::string& line : carry_back(views)) say(line);
    remove_views(views);
    return keeping.not_resumed ? not_resumed : outcome(work.path, shown, started, ending);
}

} // namespace

int run(const std::string& host_path, const std::vector<std::string>& args,
        host_io::Redirect redirect) {
    int status = run_once(host_path, args, redirect);
    // The second time there is no kept DOSBox to fail.
    return status == not_resumed ? run_once(host_path, args, redirect) : status;
}

} // namespace dosbox

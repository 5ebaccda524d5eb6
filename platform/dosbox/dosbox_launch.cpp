// Where a DOSBox run shows. With our library preloaded DOSBox draws into the
// guest picture on SDL's dummy driver and the session's screen shows it;
// otherwise (a DOSBox without SDL 1.2, no library, no answer to the
// handshake) DOSBox opens a window of its own over ours.
#include "platform/dosbox/dosbox_launch.h"

#include "platform/dosbox/elf_needs.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/base/host_io.h"
#include "platform/console/console.h"
#include "platform/console/terminal.h"
#include "platform/display/guest_picture.h"
#include "platform/display/screen_protocol.h"
#include "platform/display/screen_shared.h"
#include "platform/dosbox/guest_programs.h"
#include "platform/link/keyboard.h"
#include "platform/link/screen_link.h"
#include "platform/session/guest_group.h"
#include "platform/session/machine.h"
#include "platform/session/session.h"
#include "platform/session/trace.h"

extern char** environ;

namespace dosbox {

namespace {

namespace fs = std::filesystem;

constexpr auto handshake_time = std::chrono::seconds(3);

bool write_file(const fs::path& file, const void* bytes, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool write_text(const fs::path& file, const std::string& text) {
    return write_file(file, text.data(), text.size());
}

// Where the run shows and where its keys come from.
struct Display {
    bool library = false;         // DOSBox draws into the guest picture
    bool own_window = false;      // DOSBox opens its own window
    bool graphics_window = false; // console = terminal: the window opened for the run
    KeySource keys = KeySource::window;
};

bool library_usable() {
    std::string dosbox = host_io::find_on_path("dosbox");
    return !dosbox.empty() && ::access(guest_library().c_str(), R_OK) == 0 &&
           elf_needs(dosbox, "libSDL-1.2.so.0");
}

Display choose_display(bool library) {
    Display display;
    display.library = library;
    if (machine::config.headless) {
        display.keys = KeySource::script;
        return display;
    }
    bool window = screen_link::console_on_screen();
    if (!window && machine::config.terminal_console)
        window = display.graphics_window = screen_link::open_graphics_window(false);
    display.keys = window ? KeySource::window : KeySource::terminal;
    display.own_window = window && !display.library;
    return display;
}

bool replaced(std::string_view entry, bool library) {
    for (const char* name : {"HOME=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "LD_PRELOAD="})
        if (entry.starts_with(name)) return true;
    if (!library) return false;
    return entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
           entry.starts_with("SDL_VIDEO_WINDOW_POS=") || entry.starts_with("SDL_VIDEO_CENTERED=");
}

void add_library(std::vector<std::string>& env, const fs::path& work, const Guest& guest) {
    const char* preload = std::getenv("LD_PRELOAD");
    std::string others = preload && *preload ? std::string(":") + preload : "";
    env.push_back("LD_PRELOAD=" + guest_library() + others);
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back(std::string(GUEST_ENV_PICTURE) + "=" + guest.path);
    env.push_back(std::string(GUEST_ENV_MARKER) + "=" + (work / "run" / "SHOWN").string());
    if (!machine::config.headless && screen_link::has_window())
        env.push_back(std::string(GUEST_ENV_SOCKET) + "=" + machine::session_dir() + "/" +
                      screen::socket_name);
}

// Over our window where it stands, else in the middle of the display.
void add_own_window(std::vector<std::string>& env) {
    const screen::WindowState& window = screen::shared().window;
    if (window.placed)
        env.push_back("SDL_VIDEO_WINDOW_POS=" + std::to_string(window.x) + "," +
                      std::to_string(window.y));
    else
        env.push_back("SDL_VIDEO_CENTERED=1");
}

std::vector<std::string> dosbox_environment(const fs::path& work, const Display& display,
                                            const Guest& guest) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry, display.library)) env.emplace_back(*entry);
    env.push_back("HOME=" + (work / "home").string());
    bool shown = display.library || display.own_window;
    if (machine::config.headless) env.push_back("SDL_AUDIODRIVER=dummy");
    if (display.library)
        add_library(env, work, guest);
    else if (display.own_window)
        add_own_window(env);
    if (!shown) env.push_back("SDL_VIDEODRIVER=dummy");
    return env;
}

// Waits for the library's answer; false when DOSBox runs without it.
bool answered(Watch& watch) {
    auto deadline = std::chrono::steady_clock::now() + handshake_time;
    while (std::chrono::steady_clock::now() < deadline) {
        if (guest_answered(watch.guest)) return true;
        if (child_status(watch.child)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return guest_answered(watch.guest);
}

void show_guest(bool on) {
    static std::uint32_t runs = 0;
    std::uint32_t run = on ? static_cast<std::uint32_t>(::getpid()) * 4096 + (++runs % 4096) : 0;
    screen::shared().guest_run.store(run, std::memory_order_release);
    screen_link::notify_change();
}

bool start(Watch& watch, const fs::path& work, const Display& display, int lifeline) {
    std::vector<std::string> words{"dosbox", "-conf", (work / "dosbox.conf").string()};
    watch.child =
        start_child(words, dosbox_environment(work, display, watch.guest), work.string(), lifeline);
    if (watch.child.pid < 0) return false;
    machine::note_guest_group(machine::session_dir(), watch.child.pid);
    return true;
}

// A run that cannot start says why in one line.
bool refused(const std::string& shown, const std::string& reason) {
    console::write_text("Cannot run " + shown + ": " + reason + "\n", false);
    return false;
}

bool start_or_refuse(Watch& watch, const fs::path& work, const Display& display,
                     const std::string& shown, int lifeline = -1) {
    if (start(watch, work, display, lifeline)) return true;
    return refused(shown, std::string("DOSBox could not be started: ") + std::strerror(errno));
}

// DOSBox's own window needs an X display (SDL 1.2 knows no Wayland): without
// one the run would go on where nobody sees it, so it is refused with a line.
bool own_window_can_show(const Display& display, const std::string& shown) {
    const char* x_display = std::getenv("DISPLAY");
    if (!display.own_window || (x_display && *x_display)) return true;
    console::write_text("Cannot run " + shown +
                            ": DOSBox would show it in a window of its own, which needs an X "
                            "display, and there is none\n",
                        false);
    return false;
}

// Starts DOSBox with the library, or without it when it gives no answer
// (then it is not kept: its files are written again for one program).
bool start_shown(Watch& watch, const fs::path& work, Display& display, Plan& plan,
                 const Keeping& keeping, const std::string& shown,
                 const std::vector<std::string>& args) {
    // Its blocks are given before it is mapped: a full disk is a line, not a bus error.
    if (display.library && !make_guest(watch.guest, machine::session_dir()))
        return refused(shown, "its picture cannot be made in " + machine::session_dir() + ": " +
                                  std::strerror(errno));
    machine::trace_event("dosbox " + traced_words(shown, args, !display.library));
    if (!own_window_can_show(display, shown)) return false;
    if (display.library) show_guest(true);
    if (!start_or_refuse(watch, work, display, shown, plan.keep ? keeping.lifeline : -1))
        return false;
    if (!display.library || answered(watch)) return true;
    // The library did not load: DOSBox starts again in a window of its own.
    end_child(watch.child);
    show_guest(false);
    drop_guest(watch.guest);
    display.library = false;
    if (plan.keep) {
        plan.keep = false;
        if (!write_run_files(plan, work))
            return refused(shown,
                           std::string("its run files cannot be written: ") + std::strerror(errno));
    }
    display.own_window = display.keys == KeySource::window;
    machine::trace_event("dosbox " + traced_words(shown, args, !display.library));
    return own_window_can_show(display, shown) && start_or_refuse(watch, work, display, shown);
}

// The keys DOSBox's BIOS held unread go to the program that reads next,
// ahead of those the screen kept for DOSBox (it gives them back once the
// picture goes).
void give_unread_keys(const fs::path& work) {
    std::ifstream in(work / "run" / "AFTER.DAT", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (std::uint16_t key : read_after(bytes).keys) keyboard::push(key);
}

// Lets the kept DOSBox go on to the run's program: the picture's state
// begun again, DONE gone, then GO, and its processes continued.
bool resume_kept(Watch& watch, const fs::path& work, const std::string& shown,
                 const std::vector<std::string>& args, Kept& kept) {
    machine::trace_event("dosbox " + traced_words(shown, args, false));
    if (!attach_guest(watch.guest, machine::session_dir()))
        return refused(shown, "the DOSBox kept for it has lost its picture");
    begin_guest_run(watch.guest, ++kept.run);
    show_guest(true);
    ::unlink((work / "run" / "DONE").c_str());
    if (!write_text(work / "run" / "GO", "")) {
        show_guest(false);
        return refused(shown, std::string("the DOSBox kept for it cannot be told: ") +
                                  std::strerror(errno));
    }
    watch.child = watch_owner(kept.owner);
    signal_kept(kept.owner, SIGCONT);
    return true;
}

// The end of a run whose DOSBox is kept: WAIT.COM has made DONE. A DOSBox
// that ended instead, or was ended, is kept no more.
void settle_keeping(Watch& watch, const fs::path& work, const Plan& plan, Keeping& keeping,
                    bool started, Ending ending) {
    keeping.kept_after = started && plan.keep && ending == Ending::ended && watch.done_seen;
    if (keeping.kept_after) {
        signal_kept(watch.child.pid, SIGSTOP);
        note_kept(machine::session_dir(), kept_record(plan, work, keeping, watch.child.pid));
        release_child(watch.child);
        return;
    }
    // The run ends its own work folder: that of a kept DOSBox too.
    if (keeping.kept) end_kept(machine::session_dir(), *keeping.kept, false);
    if (plan.keep) forget_kept(machine::session_dir());
    machine::forget_guest_group(machine::session_dir());
}

} // namespace

Keeping choose_keeping(bool sound) {
    Keeping keeping;
    const std::string& session = machine::session_dir();
    bool shown = machine::config.headless || screen_link::console_on_screen();
    keeping.library = library_usable();
    if (session.empty() || !shown || !keeping.library) return keeping;
    keeping.fingerprint = keep_fingerprint(sound);
    keeping.kept = take_kept(session, keeping.fingerprint);
    if (!keeping.kept) keeping.lifeline = session_lifeline(session);
    keeping.wanted = keeping.kept || keeping.lifeline >= 0;
    return keeping;
}

Kept kept_record(const Plan& plan, const fs::path& work, const Keeping& keeping, pid_t owner) {
    Kept kept;
    kept.owner = owner;
    kept.started = machine::process_start_time(owner);
    kept.work = work.string();
    kept.work_letter = plan.work;
    kept.fingerprint = keeping.fingerprint;
    for (const Mount& mount : plan.mounts)
        if (mount.letter != plan.work) kept.mounted += mount.letter;
    for (const std::string& entry : plan.environment)
        kept.names.push_back(entry.substr(0, entry.find('=')));
    kept.keyboard = plan.keyboard;
    kept.cycles = plan.cycles;
    kept.run = keeping.kept ? keeping.kept->run : 0;
    return kept;
}

bool write_run_files(const Plan& plan, const fs::path& work) {
    fs::path run = work / "run";
    // The loop is never written under a kept DOSBox: it reads it as it goes.
    if (plan.keep && !plan.reused &&
        !(write_text(run / "KEEP.BAT", keep_batch_text()) &&
          write_file(run / "WAIT.COM", guest_programs::wait_com, guest_programs::wait_com_size)))
        return false;
    return write_text(run / "RUN.BAT", batch_text(plan)) &&
           write_file(run / "BEFORE.COM", guest_programs::before_com,
                      guest_programs::before_com_size) &&
           write_file(run / "AFTER.COM", guest_programs::after_com,
                      guest_programs::after_com_size) &&
           write_text(run / "BEFORE.DAT", before_data()) &&
           write_text(plan.mapper_file, mapper_text()) &&
           write_text(work / "dosbox.conf", config_text(plan));
}

bool show_and_run(const fs::path& work, Plan& plan, const std::string& shown,
                  const std::vector<std::string>& args, int& status, Ending& ending,
                  Keeping& keeping) {
    Display display = choose_display(keeping.library);
    Watch watch;
    watch.keys = display.keys;
    watch.us_layout = plan.keyboard == "us";
    bool raw = display.keys == KeySource::terminal && terminal::input_is_tty();
    if (raw) terminal::enter_raw();
    bool started = keeping.kept ? resume_kept(watch, work, shown, args, *keeping.kept)
                                : start_shown(watch, work, display, plan, keeping, shown, args);
    if (started) {
        if (!machine::config.headless) watch.wake_fd = screen_link::wake_descriptor();
        if (plan.keep) watch_for_done(watch, work / "run");
        ending = watch_run(watch, status);
    }
    // Our before program leaves its marker just before the program starts.
    std::error_code error;
    if (started && ending == Ending::ended && !fs::exists(work / "run" / "SHOWN", error)) {
        // A kept DOSBox that could not be brought back (a signal waited for
        // it while it was stopped) gives way to a new one.
        keeping.not_resumed = keeping.kept.has_value();
        started =
            keeping.not_resumed ? false : refused(shown, "DOSBox ended before the program started");
    }
    settle_keeping(watch, work, plan, keeping, started, ending);
    if (started && ending == Ending::ended && display.keys == KeySource::window)
        give_unread_keys(work);
    if (display.library) show_guest(false);
    if (keeping.kept_after)
        release_guest(watch.guest);
    else
        drop_guest(watch.guest);
    stop_watching_for_done(watch);
    if (raw) terminal::restore();
    if (display.graphics_window) screen_link::close_graphics_window();
    return started;
}

void bring_back_screen(const After& after, int start_row) {
    if (screen::shared().mode == screen::Mode::text) apply_after(after);
    if (screen_link::console_on_screen()) return;
    for (const std::string& row : after_rows(after, start_row))
        console_terminal::write(row + "\n", 0x07, false);
}

std::string traced_words(const std::string& shown, const std::vector<std::string>& args,
                         bool own_window) {
    std::vector<std::string> words{shown};
    words.insert(words.end(), args.begin(), args.end());
    return machine::trace_words(words) + (own_window ? " (own window)" : "");
}

} // namespace dosbox

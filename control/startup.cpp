/*
 * Chooses one of three start modes from the command line, acts on it, and fills the global state
 * the browser begins with. Install checks the current drive before it writes a batch file; a first
 * start reads the settings, writes its own batch file and waits for a companion program.
 * set_up_program_state then draws the first screen and records the current drive for disk-error
 * recovery.
 */
#include "control/startup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "browser/list_view.h"
#include "browser/screen.h"
#include "control/home_path.h"
#include "control/launcher.h"
#include "control/settings.h"
#include "control/strip_choices.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr char first_start_switch[] = "-DOBRIXOLAN";
// The companion gets its bare name as argument 0, not the path that runs.
char companion_name[] = "brixolan.exe";
char companion_fad[] = "/fad";
char companion_w7[] = "/w7";
char* const companion_args[4] = {companion_name, companion_fad, companion_w7, nullptr};

[[noreturn]] void refuse_removable_install(int drive) {
    dos::clrscr();
    dos::printf("\nPlease do not install ROAMERC.EXE on drive %c.\n\n", 'A' + drive);
    dos::printf("Instead, install ROAMER on a non-removable disk...\n");
    dos::exit(1);
}

// Whether it runs or not, its result is not the program's business.
void run_companion() {
    char path[home_dir_size + 16];
    join_home_path(path, sizeof path, settings.home_dir, "brixolan.exe");
    dos::spawnv(dos::P_WAIT, path, companion_args);
}

} // namespace

StartMode start_mode(int argc, char** argv) {
    if (argc == 1) return StartMode::install;
    // strstr accepts the switch anywhere in the argument; argc is tested first, so argv[2] exists.
    if (argc == 3 && std::strstr(argv[2], first_start_switch) != nullptr)
        return StartMode::first_start;
    return StartMode::ordinary;
}

void run_start_mode(StartMode mode) {
    if (mode == StartMode::install) {
        int drive = dos::getdisk();
        if (drive == 0 || drive == 1) refuse_removable_install(drive);
        write_launcher_batch(launcher_install);
    }
    // Must come before run_companion, which builds its path from settings.home_dir.
    read_settings();
    if (mode == StartMode::first_start) {
        write_launcher_batch(launcher_first_start);
        run_companion();
    }
}

void set_up_program_state() {
    list_view.page = 1;
    gfx::setactivepage(1);
    redraw_browser();
    fill_strip_choices();
    disk_error.return_drive = static_cast<std::int16_t>(dos::getdisk());
    // Selecting the current drive again changes nothing but returns the drive count: 5 drives give
    // 4, the index of E:.
    last_drive_index = static_cast<std::int16_t>(dos::setdisk(disk_error.return_drive) - 1);
    disk_error.abort_flag = 0;
    disk_error.fail_flag = 0;
    disk_error.selected_drive = disk_error.return_drive;
}

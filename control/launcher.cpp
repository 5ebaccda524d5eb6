#include "control/launcher.h"

#include <cstdio>
#include <cstring>

#include "control/home_path.h"
#include "control/settings.h"
#include "control/spare_file.h"
#include "platform/dos.h"

namespace {

// Both forms have 11 characters, so a rewrite keeps line 4 where the
// command processor will read it.
constexpr char launch_first_start[] = " -NOBATCH -DOBRIXOLAN\n";
constexpr char launch_ordinary[] = " -NOBATCH -NOBRIXOLAN\n";
static_assert(sizeof launch_first_start == sizeof launch_ordinary);

void install_settings_file() {
    dos::getcwd(settings.home_dir, home_dir_size - 1);
    settings_path[0] = static_cast<char>('a' + dos::getdisk());
    if (dos::chmod(settings_path, dos::S_IWRITE) == 0) dos::unlink(settings_path);
    set_install_settings();
    write_settings(1);
    dos::_chmod(settings_path, 1, dos::FA_HIDDEN);
}

// false when the stream could not take every line.
bool write_launcher_lines(std::FILE* stream, char drive, int mode) {
    char roamerc[home_dir_size + 16];
    join_home_path(roamerc, sizeof roamerc, settings.home_dir, "ROAMERC");
    bool next_is_first = mode == launcher_install || mode == launcher_quit;
    std::fputs("@echo off\n", stream);
    std::fprintf(stream, "if exist %c:\\rmrstart.bat del %c:\\rmrstart.bat\n", drive, drive);
    std::fputs(roamerc, stream);
    std::fputs(next_is_first ? launch_first_start : launch_ordinary, stream);
    std::fprintf(stream, "if exist %c:\\rmrstart.bat %c:\\rmrstart\n", drive, drive);
    return std::ferror(stream) == 0;
}

// The batch is written beside its place and renamed in only when complete,
// so the command processor never runs half of one. A first start rewrites it
// while the command processor is running it: the renamed file has the same
// bytes at the same offsets, and the next line is read from it at the offset
// the command processor saved.
constexpr char spare_name[] = "x:\\roamer.$$$";

// Install must not claim a launcher it could not write.
[[noreturn]] void report_launcher_not_written() {
    dos::clrscr();
    dos::printf("\nROAMER.BAT could not be created in the ROOT!\n\n");
    dos::exit(1);
}

[[noreturn]] void report_installed() {
    dos::clrscr();
    dos::printf("\nFile ROAMER.BAT created and stored in the ROOT!\n\n");
    dos::printf("Please type ROAMER [enter] at the prompt...\n");
    dos::exit(0);
}

} // namespace

void write_launcher_batch(int mode) {
    if (mode == launcher_install) install_settings_file();
    char launcher_path[] = "x:\\roamer.bat";
    launcher_path[0] = static_cast<char>(mode == launcher_install ? 'a' + dos::getdisk()
                                                                  : 'c' + settings.settings_drive);
    char spare_path[sizeof spare_name];
    std::memcpy(spare_path, spare_name, sizeof spare_name);
    spare_path[0] = launcher_path[0];
    std::FILE* spare = open_fresh_spare(spare_path, false);
    bool written = spare && write_launcher_lines(spare, launcher_path[0], mode);
    written = put_spare_in_place(spare, written, spare_path, launcher_path, 0);
    dos::chmod(launcher_path, dos::S_IWRITE);
    if (mode == launcher_install && !written) report_launcher_not_written();
    if (mode == launcher_install) report_installed();
}

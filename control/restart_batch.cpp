#include "control/restart_batch.h"

#include <cstdio>
#include <cstring>

#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "control/settings.h"
#include "control/spare_file.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr int cwd_limit = 128;
// Longest line 2: "call qb /run ", a 127-character directory, "\", 8.3 name.
constexpr int command_size = 13 + cwd_limit + 1 + name_size;

// The batch is written under this name beside its place and renamed in
// only when complete: the launcher's "if exist" never finds half a batch.
constexpr char temporary_name[] = "x:\\rmrstart.$$$";
constexpr char restart_name[] = "x:\\rmrstart.bat";

void build_command_line(char* out, const char* kind, const char* directory) {
    char* name = catalogue.names[list_view.selected];
    dos::strupr(name);
    // A root directory ("C:\") already ends in its backslash.
    bool needs_separator = std::strlen(directory) > 3;
    std::snprintf(out, command_size, "%s%s%s%s",
                  std::strcmp(kind, "bas") == 0 ? "call qb /run " : "call ", directory,
                  needs_separator ? "\\" : "", name);
}

bool write_lines(std::FILE* stream, const char* kind) {
    char directory[cwd_limit];
    if (dos::getcwd(directory, cwd_limit) == nullptr) return false;
    char command[command_size];
    build_command_line(command, kind, directory);
    std::fputs("@echo off\n", stream);
    std::fputs(command, stream);
    std::fputs("\necho.\n", stream);
    std::fputs("pause\n", stream);
    std::fputs("roamer\n", stream);
    return std::ferror(stream) == 0;
}

} // namespace

void write_restart_batch(const char* kind) {
    probe_current_drive();
    write_settings(1);
    char restart_path[sizeof restart_name];
    char temporary_path[sizeof temporary_name];
    std::memcpy(restart_path, restart_name, sizeof restart_name);
    std::memcpy(temporary_path, temporary_name, sizeof temporary_name);
    restart_path[0] = temporary_path[0] = static_cast<char>('c' + settings.settings_drive);
    dos::unlink(restart_path);
    std::FILE* spare = open_fresh_spare(temporary_path, false);
    bool written = spare && write_lines(spare, kind);
    if (!put_spare_in_place(spare, written, temporary_path, restart_path, 0)) return;
    dos::chmod(restart_path, dos::S_IWRITE);
    gfx::cleardevice();
    gfx::closegraph();
    dos::exit(0);
}

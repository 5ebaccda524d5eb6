// The files of one DOSBox run, as text: its configuration, RUN.BAT and
// DOSBox's key bindings, from the plan of the run; and what the run leaves
// for the machine to read.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/dosbox/dosbox_view.h"

namespace dosbox {

struct Mount {
    char letter = 'C';
    std::string host_dir;
    bool floppy = false;
};

// A drive's current directory inside DOSBox: "GAMES\OLD" on D:.
struct DriveDirectory {
    char letter = 'C';
    std::string directory;
};

struct Plan {
    std::vector<Mount> mounts;               // drives (as they are or as views) and the work folder
    std::vector<ViewPlan> views;             // the drives mounted as views
    char work = 'W';                         // the letter of the run's own folder
    std::vector<std::string> environment;    // "NAME=VALUE"
    char drive = 'C';                        // the current drive inside DOSBox
    std::string directory;                   // its current directory, "GAMES\OLD"
    std::vector<DriveDirectory> directories; // the other drives' current directories
    std::string program;                     // "C:\GAMES\PLAY.EXE"
    std::vector<std::string> args;
    bool capture_output = false; // standard output onto OUT.TXT of the work folder, its target
    bool feed_input = false;     // standard input from IN.TXT of the work folder, its source
    bool sound = false;
    std::string cycles = "auto";
    std::string keyboard = "us"; // DOSBox's layout code
    std::string mapper_file;     // DOSBox's key bindings, its own hot keys left out
    std::string captures;        // where DOSBox would put captures
    // DOSBox is kept for the next program: its configuration mounts only the
    // work folder and loops (KEEP.BAT), RUN.BAT mounts the drives and undoes
    // what the program before had.
    bool keep = false;
    bool reused = false;                // a kept DOSBox ran the program before
    std::string unmount;                // the letters the program before had
    std::vector<std::string> unset;     // its variables that this program lacks
    std::string keyboard_before = "us"; // the layout the kept DOSBox has
    std::string cycles_before;          // its cycles
};

// The DOSBox configuration: quiet, the layout, the mounts and RUN.BAT in
// autoexec.
std::string config_text(const Plan& plan);
// KEEP.BAT, the loop of a kept DOSBox: RUN.BAT, then WAIT.COM until the
// machine has written the next RUN.BAT.
std::string keep_batch_text();
// RUN.BAT: (kept: the mounts, the layout, the cycles) environment, our before program, each drive's
// directory, the program, a binary search of IF ERRORLEVEL tests writing its exit code into
// CODE.TXT (DOSBox itself returns none), and our after program.
std::string batch_text(const Plan& plan);
// DOSBox's key bindings: every key of a PC keyboard, by the US key at its
// place, and none of DOSBox's own hot keys.
std::string mapper_text();
// The exit code CODE.TXT holds; -1 when it holds none.
int exit_code_of(const std::string& code_text);
// The letter of the run's own folder: the highest that no drive uses (Z is
// DOSBox's own), above the last drive where one is free; 0 when none is.
// used[0] is A:; lastdrive counts the machine's letters (5: A to E).
char work_letter(const std::array<bool, 26>& used, int lastdrive);
// False for text a batch line cannot carry as it is (redirection and pipe
// signs, line ends, a double quote in a mount path).
bool batch_safe(const std::string& text);

} // namespace dosbox

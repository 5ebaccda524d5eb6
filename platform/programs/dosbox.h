// DOS binaries through DOSBox: the machine's drives mounted at their letters,
// the program run in the DOS current directory with its arguments and the
// DOS environment, its exit code and output brought back.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/programs/programs.h"

namespace dosbox {

// Runs the DOS binary at host_path in DOSBox and waits. Its exit code (255
// when it was stopped, or when DOSBox ended without the program's code), or
// -1 when nothing could start.
int run(const std::string& host_path, const std::vector<std::string>& args,
        programs::Redirect redirect);

// ---- The run's files (dosbox_config.cpp) ----

struct Mount {
    char letter = 'C';
    std::string host_dir;
    bool floppy = false;
};

struct Plan {
    std::vector<Mount> mounts;            // drives, views and the work folder
    char work = 'W';                      // the letter of the run's own folder
    std::vector<std::string> environment; // "NAME=VALUE"
    char drive = 'C';                     // the current drive inside DOSBox
    std::string directory;                // its current directory, "GAMES\OLD"
    std::string program;                  // "C:\GAMES\PLAY.EXE"
    std::vector<std::string> args;
    bool capture_output = false; // standard output onto OUT.TXT of the work folder, its target
    bool feed_input = false;     // standard input from IN.TXT of the work folder, its source
    bool sound = false;
    std::string cycles = "auto";
    std::string keyboard = "us"; // DOSBox's layout code
    std::string mapper_file;     // DOSBox's key bindings, its own hot keys left out
    std::string captures;        // where DOSBox would put captures
};

// The DOSBox configuration: quiet, the layout, the mounts and RUN.BAT in
// autoexec.
std::string config_text(const Plan& plan);
// RUN.BAT: environment, our before program, the directory, the program, a
// ladder of IF ERRORLEVEL lines writing its exit code into CODE.TXT (DOSBox
// itself returns none), and our after program.
std::string batch_text(const Plan& plan);
// DOSBox's key bindings: every key of a PC keyboard, by the US key at its
// place, and none of DOSBox's own hot keys.
std::string mapper_text();
// The exit code CODE.TXT holds; -1 when it holds none.
int exit_code_of(const std::string& code_text);
// False for text a batch line cannot carry as it is (redirection and pipe
// signs, line ends, a double quote in a mount path).
bool batch_safe(const std::string& text);

// ---- Views (dosbox_view.cpp) ----

// One link of a view: the DOS name it has, the host entry it stands for
// (device, inode and birth time, as a freed inode number comes back at
// once for a new file), and a handle on the link itself, so
// that after the run a link that was unlinked (DOS DEL) can be told from one
// that was moved.
struct ViewLink {
    std::string dos_name;
    std::string host_name;
    dev_t device = 0;
    ino_t inode = 0;
    long long birth_ns = -1; // -1 where the file system keeps none
    ino_t link_inode = 0;
    int handle = -1; // O_PATH on the link; -1 when none could be had
};

// A folder of links named by the machine's DOS names, standing for a real
// host folder inside DOSBox.
struct View {
    std::string folder;   // in the run's work folder
    std::string host_dir; // the real folder
    bool is_root = false; // host_dir is a drive's root
    std::string shown;    // its DOS path for messages, "D:\MYGAME~1"
    std::vector<ViewLink> links;

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View();
};

// Makes view.folder with a link for every entry of view.host_dir.
bool make_view(View& view);
// Brings what DOSBox changed in the view into the real folder: new files and
// directories are moved in (under a free alias-style name when theirs is
// taken), an unlinked link deletes its file, a renamed link renames it. The
// console lines that say what could not be done as asked.
std::vector<std::string> carry_back(const View& view);

} // namespace dosbox

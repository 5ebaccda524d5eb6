// The machine's own records, shared by the platform's files and never seen by
// a program of the machine: what the machine file says, and the session state
// that every process of a session hands on to the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

struct Drive {
    bool mapped = false;
    bool removable = false;
    std::string host_dir; // absolute, no trailing slash (but "/" itself)
};

struct Config {
    std::string file;                     // the machine file read; empty for the built-in default
    Drive drives[26];                     // index 0 = A:
    int lastdrive = 5;                    // the drive count setdisk reports
    std::vector<std::string> environment; // "NAME=VALUE", in file order
    unsigned long memory = 600000;        // far memory at program start
    bool headless = false;
    bool terminal_console = false; // console = terminal: text stays in the terminal
    int scale = 0;                 // 0 = auto
    bool square = false;           // aspect square, else 4:3
    bool fullscreen = false;
    std::string dos_emulator;             // "dosbox", a host command line; empty = none
    std::string dos_keyboard;             // DOSBox's layout code; empty = the desktop's
    std::string dos_cycles;               // DOSBox's cycles setting; empty = auto
    std::string keys;                     // key script, absolute host path
    std::string snapdir;                  // absolute host path
    std::string trace;                    // absolute host path; empty = none
    std::int64_t clock_start = 826189500; // 1996-03-07 09:05:00 UTC
};

// The one configuration of this process, filled by load_config.
extern Config config;

// One typed key in the BIOS buffer: ascii in the low byte, scan in the high.
using BiosKey = std::uint16_t;

struct State {
    int current_drive = 2;   // 0 = A:
    std::string cwd[26];     // per drive, upper case, no drive, no leading '\' ("GAMES\OLD")
    bool not_ready[26] = {}; // set by eject, cleared by insert
    // Key script position and the rest of the headless machine.
    std::size_t script_pos = 0;    // next item of the key script
    std::int64_t last_done_ms = 0; // virtual time the previous script item was done
    bool script_ended = false;
    std::int64_t clock_ms = 0; // virtual milliseconds since config.clock_start
    int text_row = 1;          // console row counted by the machine (1-based)
    bool window_placed = false;
    int window_x = 0, window_y = 0;
    bool window_fullscreen = false;
    std::vector<std::string> environment; // the DOS environment, "NAME=VALUE"
};

// The one session state of this process.
extern State state;

} // namespace machine

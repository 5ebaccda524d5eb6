// Start-up: the modes chosen from the command line, the tables set up once,
// the graphics start and the keyboard helpers every key loop uses.
#pragma once

#include <cstdint>

inline constexpr int extension_count = 6;

extern char extension_choices[extension_count][4]; // "exe" ... "*.*", for the filter strip
extern char drive_letters[26];                     // 'A' to 'Z', for the drive strip
extern std::int16_t last_drive_index;              // drive count from setdisk, minus 1

enum class StartMode { install, first_start, ordinary };

// argc counts the program name: none = install; two arguments whose second
// holds "-DOBRIXOLAN" = first start; anything else = ordinary.
StartMode start_mode(int argc, char** argv);
// Runs the chosen mode up to the graphics start; install never returns.
void run_start_mode(StartMode mode);
// "home\name", without a doubled backslash when home is a root and without
// any when home is empty (then name is relative to the current directory).
void join_home_path(char* out, int size, const char* home, const char* name);

// The memory test and the graphics mode; returns only on success.
void start_graphics(const char* driver_path);

// The start-up sequence's program-wide state and the first screen.
void set_up_program_state();

// Empties the type-ahead buffer.
void flush_keys();
// Flushes, then reads one key byte.
int wait_key();

// The main loop: polls and dispatches key bytes without end.
[[noreturn]] void run_main_loop();
void dispatch_key(int key);

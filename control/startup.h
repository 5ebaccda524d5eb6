// Start-up: the mode chosen from the command line and the program-wide state
// set up before the first key.
#pragma once

enum class StartMode { install, first_start, ordinary };

// argc counts the program name: none = install; two arguments whose second
// holds "-DOBRIXOLAN" = first start; anything else = ordinary.
StartMode start_mode(int argc, char** argv);
// Runs the chosen mode up to the graphics start; install never returns.
void run_start_mode(StartMode mode);
// "home\name", without a doubled backslash when home is a root and without
// any when home is empty (then name is relative to the current directory).
void join_home_path(char* out, int size, const char* home, const char* name);

// The start-up sequence's program-wide state and the first screen.
void set_up_program_state();

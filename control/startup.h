// Start-up: the mode chosen from the command line and the program-wide state
// set up before the first key.
#pragma once

enum class StartMode { install, first_start, ordinary };

// argc counts the program name: none = install; two arguments whose second
// holds "-DOBRIXOLAN" = first start; anything else = ordinary.
StartMode start_mode(int argc, char** argv);
// Runs the chosen mode up to the graphics start; install never returns.
void run_start_mode(StartMode mode);

// The start-up sequence's program-wide state and the first screen; the
// critical-error handler is installed right after it.
void set_up_program_state();

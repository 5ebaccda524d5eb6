// The graphics start, shared by the start-up and the return from the DOS shell.
#pragma once

// The memory test and the graphics mode; returns only on success.
void start_graphics(const char* driver_path);

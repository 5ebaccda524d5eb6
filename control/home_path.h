// Paths of the files in the install directory.
#pragma once

// "home\name", without a doubled backslash when home is a root and without
// any when home is empty (then name is relative to the current directory).
void join_home_path(char* out, int size, const char* home, const char* name);

// Files replaced whole by way of a spare beside them: the settings file and
// the two batch files. The spare is made afresh for every write, so no byte
// of an earlier one can reach the file, and it replaces the file by a
// rename only once every byte was written.
#pragma once

#include <cstdio>

// A new, empty spare, or nullptr. A leftover spare file is removed first;
// anything else of that name (a directory, a FIFO) is neither opened nor
// removed, and the write then fails.
std::FILE* open_fresh_spare(const char* spare_path, bool binary);

// Closes the spare; when it was written whole and closed, gives it the
// attributes (0 for none) and renames it over path. Otherwise, or when
// spare is nullptr, removes what there is of it and says on standard error
// that path was not saved. True when path now holds the new bytes.
bool put_spare_in_place(std::FILE* spare, bool written, const char* spare_path, const char* path,
                        int attributes);

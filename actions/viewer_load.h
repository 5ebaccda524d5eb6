// Loading a text stream into the viewer's line table.
#pragma once

#include <cstdio>

// Blanks all 701 slots, so nothing of an earlier file can show.
void blank_viewer_lines();

// Reads the stream into the slots by the viewer's read rule and returns the
// line count: the reads made, or 700 when loading stopped at slot 700.
int load_viewer_lines(std::FILE* stream);

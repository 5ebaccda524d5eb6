// The text viewer: a read-only pager over a fixed table of 701 lines.
#pragma once

// Shows the file name (relative to the current directory) until Esc and
// returns the drawing page to use next; the given page when it cannot open.
int view_text_file(const char* name, int text_colour, int bar_colour, int background_colour,
                   int page);
void draw_viewer_page(const char* name);
void draw_viewer_bars(const char* name);

// The text viewer: a read-only pager over a fixed table of 701 lines.
#pragma once

#include <cstdint>

inline constexpr int viewer_slots = 701;
inline constexpr int viewer_slot_width = 80;
inline constexpr int viewer_lines_per_screen = 27;

struct TextViewer {
    char lines[viewer_slots][viewer_slot_width]; // one stored line per slot, at most 78 characters
    std::int16_t line_count;  // reads made while loading (700 when stopped at slot 700)
    std::int16_t top_line;    // index of the line at the top of the screen, a multiple of 27
    std::int16_t viewer_page; // the page the next screen is drawn on
    std::int16_t text_colour;
    std::int16_t bar_colour;
    std::int16_t background_colour;
};

extern TextViewer text_viewer;

// Shows the file name (relative to the current directory) until Esc and
// returns the drawing page to use next; the given page when it cannot open.
int view_text_file(const char* name, int text_colour, int bar_colour, int background_colour,
                   int page);
void draw_viewer_page(const char* name);
void draw_viewer_bars(const char* name);

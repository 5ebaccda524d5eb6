// The viewer's line table and the loading of a text stream into it.
#pragma once

#include <cstdint>
#include <cstdio>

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

// Blanks all 701 slots, so nothing of an earlier file can show.
void blank_viewer_lines();

// Reads the stream into the slots by the viewer's read rule and returns the
// line count: the reads made, or 700 when loading stopped at slot 700.
int load_viewer_lines(std::FILE* stream);

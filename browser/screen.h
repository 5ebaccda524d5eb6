// The browser screen: title and status bars and the five-column grid of up to
// 100 names with one highlighted; drawn on the hidden page and then shown.
#pragma once

#include <cstdint>

extern char dir_text[60]; // the current directory as last read, shown in the title

// Draws the browser on the hidden page. disk_error_mode 1: inside the
// critical-error handler, which asks DOS nothing and keeps the highlight of
// the operation it interrupts.
void draw_browser(std::int16_t disk_error_mode);
// Shows the page draw_browser drew, with whatever was drawn over it since,
// and makes the other page the hidden one.
void show_browser();
// Both: the browser as it stands, with no overlay.
void redraw_browser();
void draw_bars(std::int16_t disk_error_mode);

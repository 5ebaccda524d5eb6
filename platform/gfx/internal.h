// The graphics screen's own state, shared by its files and by the tests,
// which can start the framebuffer without a display.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display/bgi_format.h"
#include "platform/display/screen_shared.h"
#include "platform/gfx.h"

namespace gfx::internal {

using Page = std::uint8_t[screen_height][screen_width];

// What initgraph takes from the driver file.
struct DriverData {
    std::uint8_t font[bgi::glyph_count][bgi::glyph_rows]; // code page 437 order
    std::uint8_t palette[bgi::palette_bytes];             // 16 x (r, g, b)
    unsigned long size = 0; // bytes of the file, held in far memory while graphics are on
};

// This program's drawing state. The pages, the page on view and the
// background colour are the machine's screen, in the session's shared memory.
struct Drawing {
    int active_page = 0;  // the page drawn on
    int colour = 15;      // lines, rectangles, arcs and text
    int fill_colour = 15; // bar
    bool on = false;      // between a successful initgraph and closegraph
    DriverData driver;
};

extern Drawing drawing;

// The two pages of the machine's screen.
inline Page* pages() {
    return reinterpret_cast<Page*>(::screen::shared().pages);
}

// Reads a driver file from the host: grOk, grFileNotFound, grInvalidDriver
// or grInvalidVersion.
int read_driver_file(const std::string& host_path, DriverData& out);
// The host path of EGAVGA.BGI in a DOS directory ("" = current), matched
// without case; "" when there is none.
std::string find_driver_file(const char* dos_directory);
// What initgraph does once the mode is known to be right: the driver file at
// host_path ("" = missing), far memory, the display. Returns the result code.
int open_driver(const std::string& host_path);
// The framebuffer in its start state with this driver; no display, no memory.
void start_framebuffer(const DriverData& driver);

// A line in the current colour on the active page, without note_drawing.
void draw_line(int x1, int y1, int x2, int y2);

// Every drawing call: the keyboard learns the program is busy, and the
// display learns the page on view changed.
void note_drawing();
// What is on view changed without drawing (page shown, background colour).
void note_view_change();

inline std::uint8_t* active_row(int y) {
    return pages()[drawing.active_page][y];
}

// The colour number a value stands for on a 16-colour screen.
inline int colour_number(int colour) {
    return colour & 15;
}

} // namespace gfx::internal

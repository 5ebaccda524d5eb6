// The text console behind the dos:: console calls: the screen's text mode
// (console = window), the terminal (console = terminal, or no window), or,
// headless, the cells and standard output both.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The select-graphic-rendition sequence for a text attribute (0x07, the
// terminal's own colours, is "ESC [ 0 m").
std::string sgr_of(int attribute);

// Writes code page 437 text at the cursor; in_attribute writes it in the
// attribute of textattr, otherwise in the plain one (0x07 on the screen, the
// terminal's own colours on a terminal).
void write_text(std::string_view text, bool in_attribute);

// The terminal's own colours again (on the way out).
void reset_colours();

} // namespace console

// The terminal side.
namespace console_terminal {

void write(std::string_view text, int attribute, bool in_attribute);
void clear(int attribute);
void clear_to_end_of_row(int attribute);
void move_cursor(int column, int row); // from 1; ignored outside the terminal
int column();
int row();
int columns();
int rows();
void reset_colours();

} // namespace console_terminal

// The screen side: the cells of the session's shared memory, or the page on
// view while graphics are on.
namespace console_screen {

void write(std::string_view text, int attribute);
void clear(int attribute);
void clear_to_end_of_row(int attribute);
void move_cursor(int column, int row); // from 1; ignored outside 80x25
int column();
int row();

} // namespace console_screen

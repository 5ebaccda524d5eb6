// The text console: the terminal, spoken to in VT/ANSI sequences when it is
// one; plain text with rows counted by the machine when output goes elsewhere.
#include "platform/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_calls.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "platform/terminal_io.h"

namespace console {
namespace {

// Text from the dos:: calls goes out through write_text, which converts it from code page 437 and
// then lets count follow the cursor. The colour calls merely change attribute; the next cprintf,
// cputs, clrscr or clreol compares it with shown_attribute and sends a sequence if they differ.
// The row lives in machine::state.text_row and the column here. Code that moves the cursor must
// update both, since wherex and wherey fall back on them when the terminal reports no position.
constexpr int plain_attribute = 0x07;
int attribute = plain_attribute;       // what cprintf writes in
int shown_attribute = plain_attribute; // what the terminal has in force
int column = 1;                        // counted, for wherex when output is no terminal

void emit(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed at each call, so that text and control sequences show at once instead of waiting in
    // stdio's buffer.
    std::fflush(stdout);
}

// Only for a terminal: control sequences never reach a file or a pipe.
void emit_control(const std::string& sequence) {
    if (terminal::output_is_tty()) emit(sequence);
}

// Several colour calls in a row cost at most one sequence, because the comparison is made only
// when something is about to be written or erased.
void put_attribute_in_force() {
    if (attribute == shown_attribute) return;
    emit_control(sgr_of(attribute));
    shown_attribute = attribute;
}

int screen_rows() {
    return terminal::size().rows;
}

// Takes the code page 437 bytes, not the UTF-8 sent out, so that one byte is one column: 0xDB is
// three bytes in UTF-8 but a single step here.
void count(std::string_view text) {
    int rows = screen_rows();
    for (char c : text) {
        if (c == '\n') {
            // A newline on the bottom row scrolls the screen, so the row stays there: with 25
            // rows, 25 remains 25.
            machine::state.text_row = std::min(machine::state.text_row + 1, rows);
            column = 1;
        } else if (c == '\r') {
            column = 1;
        } else if (c == '\b') {
            column = std::max(column - 1, 1);
        } else if (c != 7) {
            column = std::min(column + 1, terminal::size().columns);
        }
    }
}

// DOS colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
int ansi_colour(int dos_colour) {
    // Swaps the outer two bits and keeps the middle one: 1 becomes 4, 6 becomes 3. Higher bits are
    // dropped, so a foreground with its bright bit can be passed as it is.
    return (dos_colour & 1) << 2 | (dos_colour & 2) | (dos_colour & 4) >> 2;
}

std::string format_text(const char* format, va_list arguments) {
    va_list again;
    // The measuring call uses up arguments, so the copy for the second pass must be taken before
    // it.
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    // A formatting error gives a negative length, which is raised to 0 and ends as an empty
    // string. The extra byte holds the terminating null, left out of the result.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return std::string(text.data(), text.size() - 1);
}

} // namespace

std::string sgr_of(int attr) {
    if ((attr & 0xFF) == plain_attribute) return "\x1b[0m";
    int foreground = attr & 0x0F;
    std::string text = "\x1b[0;";
    // For 0x9E the foreground is 14: bright, so 90 + 3 = 93. The background is 1, giving 40 + 4 =
    // 44, and bit 7 adds blinking: "ESC [ 0;93;44;5 m". The leading 0 clears what an earlier
    // attribute had set.
    text += std::to_string((foreground & 8 ? 90 : 30) + ansi_colour(foreground));
    text += ';' + std::to_string(40 + ansi_colour((attr >> 4) & 7));
    if (attr & 0x80) text += ";5";
    return text + 'm';
}

void write_text(std::string_view text, bool in_attribute) {
    if (in_attribute) put_attribute_in_force();
    emit(cp437::to_utf8(text));
    count(text);
}

// Leaves attribute alone, so a later cprintf finds the two different and puts the program's
// colours back.
void reset_colours() {
    if (shown_attribute != plain_attribute) emit_control(sgr_of(plain_attribute));
    shown_attribute = plain_attribute;
}

} // namespace console

void dos::clrscr() {
    // Must come before the erasing, because many terminals fill erased cells with the background
    // then in force.
    console::put_attribute_in_force();
    console::emit_control("\x1b[H\x1b[2J");
    machine::state.text_row = 1;
    console::column = 1;
}

void dos::clreol() {
    console::put_attribute_in_force();
    console::emit_control("\x1b[K");
}

void dos::gotoxy(int column, int row) {
    terminal::Size size = terminal::size();
    // A position off the screen is ignored whole: neither the terminal nor the counted position
    // changes.
    if (column < 1 || row < 1 || column > size.columns || row > size.rows) return;
    // The sequence wants the row first, the reverse of the parameters: gotoxy(10, 5) sends "ESC [
    // 5;10 H".
    console::emit_control("\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H');
    machine::state.text_row = row;
    console::column = column;
}

int dos::wherex() {
    // A reported position also corrects the count, so later counting goes on from the true column.
    if (auto position = terminal::cursor_position()) console::column = position->column;
    return console::column;
}

int dos::wherey() {
    if (auto position = terminal::cursor_position()) machine::state.text_row = position->row;
    return machine::state.text_row;
}

void dos::textcolor(int colour) {
    // Keeps the background in bits 4 to 6 and replaces foreground and blink: with 0x17 in force,
    // 0x8E gives 0x10 | 0x8E = 0x9E.
    console::attribute = (console::attribute & 0x70) | (colour & 0x8F);
}

void dos::textbackground(int colour) {
    // Blink and foreground survive: 0x9E with background 4 becomes 0x8E | 0x40 = 0xCE.
    console::attribute = (console::attribute & 0x8F) | ((colour & 7) << 4);
}

void dos::textattr(int attribute) {
    console::attribute = attribute & 0xFF;
}

void dos::gettextinfo(text_info* info) {
    terminal::Size size = terminal::size();
    *info = {};
    info->winleft = info->wintop = 1;
    info->winright = static_cast<unsigned char>(size.columns);
    info->winbottom = static_cast<unsigned char>(size.rows);
    info->attribute = info->normattr = console::plain_attribute;
    info->currmode = 3; // 80-column colour text
    info->screenheight = static_cast<unsigned char>(size.rows);
    info->screenwidth = static_cast<unsigned char>(size.columns);
    info->curx = static_cast<unsigned char>(console::column);
    info->cury = static_cast<unsigned char>(machine::state.text_row);
}

int dos::cprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = console::format_text(format, arguments);
    va_end(arguments);
    console::write_text(text, true);
    return static_cast<int>(text.size());
}

int dos::cputs(const char* text) {
    std::string_view view(text);
    console::write_text(view, true);
    // Returns the last character, made unsigned so that codes from 0x80 up don't come out
    // negative; 0 for empty text.
    return view.empty() ? 0 : static_cast<unsigned char>(view.back());
}

int dos::printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = console::format_text(format, arguments);
    va_end(arguments);
    console::write_text(text, false);
    return static_cast<int>(text.size());
}

int dos::puts(const char* text) {
    console::write_text(std::string(text) + '\n', false);
    return 0;
}

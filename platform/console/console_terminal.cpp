// The text console on the terminal, spoken to in VT/ANSI sequences when it is
// one; plain text with rows counted by the machine when output goes elsewhere.
#include <algorithm>
#include <cstdio>

#include "platform/base/cp437.h"
#include "platform/console/console.h"
#include "platform/console/terminal.h"
#include "platform/console/terminal_internal.h"
#include "platform/session/machine.h"

namespace console_terminal {
namespace {

constexpr int plain_attribute = 0x07;
int shown_attribute = plain_attribute; // what the terminal has in force
int counted_column = 1;                // for wherex when output is no terminal

void emit(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// Only for a terminal: control sequences never reach a file or a pipe.
void emit_control(const std::string& sequence) {
    if (terminal::output_is_tty()) emit(sequence);
}

void put_attribute_in_force(int attribute) {
    if (attribute == shown_attribute) return;
    emit_control(console::sgr_of(attribute));
    shown_attribute = attribute;
}

void count(std::string_view text) {
    int bottom = rows();
    for (char c : text) {
        if (c == '\n') {
            machine::state.text_row = std::min(machine::state.text_row + 1, bottom);
            counted_column = 1;
        } else if (c == '\r') {
            counted_column = 1;
        } else if (c == '\b') {
            counted_column = std::max(counted_column - 1, 1);
        } else if (c != 7) {
            counted_column = std::min(counted_column + 1, columns());
        }
    }
}

} // namespace

void write(std::string_view text, int attribute, bool in_attribute) {
    if (in_attribute) put_attribute_in_force(attribute);
    emit(cp437::to_utf8(text));
    count(text);
}

void clear(int attribute) {
    put_attribute_in_force(attribute);
    emit_control("\x1b[H\x1b[2J");
    machine::state.text_row = 1;
    counted_column = 1;
}

void clear_to_end_of_row(int attribute) {
    put_attribute_in_force(attribute);
    emit_control("\x1b[K");
}

void move_cursor(int column, int row) {
    if (column < 1 || row < 1 || column > columns() || row > rows()) return;
    emit_control("\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H');
    machine::state.text_row = row;
    counted_column = column;
}

int column() {
    if (auto position = terminal::cursor_position()) counted_column = position->column;
    return counted_column;
}

int row() {
    if (auto position = terminal::cursor_position()) machine::state.text_row = position->row;
    return machine::state.text_row;
}

int columns() {
    return terminal::size().columns;
}

int rows() {
    return terminal::size().rows;
}

void reset_colours() {
    if (shown_attribute != plain_attribute) emit_control(console::sgr_of(plain_attribute));
    shown_attribute = plain_attribute;
}

} // namespace console_terminal

namespace console {
namespace {

// DOS colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
int ansi_colour(int dos_colour) {
    return (dos_colour & 1) << 2 | (dos_colour & 2) | (dos_colour & 4) >> 2;
}

} // namespace

std::string sgr_of(int attr) {
    if ((attr & 0xFF) == 0x07) return "\x1b[0m";
    int foreground = attr & 0x0F;
    std::string text = "\x1b[0;";
    text += std::to_string((foreground & 8 ? 90 : 30) + ansi_colour(foreground));
    text += ';' + std::to_string(40 + ansi_colour((attr >> 4) & 7));
    if (attr & 0x80) text += ";5";
    return text + 'm';
}

} // namespace console

// The dos:: console calls, sent to the screen's cells, the terminal, or
// (headless) both; printf and puts go to a file instead when the program's
// standard output was redirected by the command processor.
#include "platform/console/console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/host_io.h"
#include "platform/display/screen_shared.h"
#include "platform/dos_calls.h"
#include "platform/link/screen_link.h"
#include "platform/session/machine.h"

namespace console {
namespace {

// Each dos:: call first asks targets where the console is now, then passes the work to
// console_screen, console_terminal or both. The attribute is kept here, once for both sides, and
// handed over with each call that writes or clears, so the colour calls touch neither side. printf
// and puts go through write_output, which can bypass the console; cprintf and cputs go straight to
// write_text.
constexpr int plain_attribute = 0x07;
int attribute = plain_attribute; // what cprintf writes in

// Both flags can be set at once, so writers test each on its own instead of choosing one.
struct Targets {
    bool cells = false;
    bool terminal = false;
};

// Decided at each call: a session's window can still be coming up or gone.
Targets targets() {
    // Headless is tested first and wins, whatever the state of the window; the other two answers
    // exclude each other.
    if (machine::config.headless) return {true, true};
    if (screen_link::console_on_screen()) return {true, false};
    return {false, true};
}

// The command processor says so when it redirected our standard output.
bool output_redirected() {
    // The environment is read at the first call and the answer kept for the rest of the run. An
    // unset variable, or a value other than "file", means not redirected.
    static const bool redirected = [] {
        const char* value = std::getenv("ROAMER_STDOUT");
        return value && std::string_view(value) == "file";
    }();
    return redirected;
}

std::string format_text(const char* format, va_list arguments) {
    va_list again;
    // Two passes over the same arguments need two lists, since vsnprintf leaves the first one used
    // up.
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    // The length comes from the buffer, not from a search for a null, so a zero byte printed with
    // %c stays in the text.
    return std::string(text.data(), text.size() - 1);
}

// printf and puts: the console, unless standard output was redirected.
void write_output(std::string_view text) {
    if (output_redirected())
        host_io::write_fully(1, host_io::with_crlf(text)); // a DOS text stream
    else
        write_text(text, false);
}

} // namespace

void write_text(std::string_view text, bool in_attribute) {
    Targets to = targets();
    // The cells take an attribute with each write, so plain text is asked for by passing 0x07. The
    // terminal side gets the flag itself, because it has to decide whether to send a sequence.
    if (to.cells) console_screen::write(text, in_attribute ? attribute : plain_attribute);
    if (to.terminal) console_terminal::write(text, attribute, in_attribute);
}

// Only the terminal side keeps a colour in force between writes, so there is nothing to undo in
// the cells.
void reset_colours() {
    console_terminal::reset_colours();
}

} // namespace console

using console::attribute;
using console::targets;

void dos::clrscr() {
    auto to = targets();
    // The attribute goes along because cleared cells have a colour too: after textbackground(1)
    // the cleared area is meant to be blue.
    if (to.cells) console_screen::clear(attribute);
    if (to.terminal) console_terminal::clear(attribute);
}

void dos::clreol() {
    auto to = targets();
    if (to.cells) console_screen::clear_to_end_of_row(attribute);
    if (to.terminal) console_terminal::clear_to_end_of_row(attribute);
}

void dos::gotoxy(int column, int row) {
    auto to = targets();
    if (to.cells) console_screen::move_cursor(column, row);
    if (to.terminal) console_terminal::move_cursor(column, row);
}

int dos::wherex() {
    // When both sides are in use the cells answer, and the terminal isn't asked for its position.
    return targets().cells ? console_screen::column() : console_terminal::column();
}

int dos::wherey() {
    return targets().cells ? console_screen::row() : console_terminal::row();
}

void dos::textcolor(int colour) {
    // The mask 0x70 saves the background. From 0x07, textcolor(0x8E) gives 0x00 | 0x8E = 0x8E,
    // yellow and blinking.
    attribute = (attribute & 0x70) | (colour & 0x8F);
}

void dos::textbackground(int colour) {
    // Only three bits of the colour count, so 9 acts as 1: 0x8E becomes 0x8E | 0x10 = 0x9E, with
    // blink untouched.
    attribute = (attribute & 0x8F) | ((colour & 7) << 4);
}

void dos::textattr(int value) {
    attribute = value & 0xFF;
}

void dos::gettextinfo(text_info* info) {
    // Asked once, so that the size and the attribute describe the same side.
    bool cells = targets().cells;
    int columns = cells ? screen::columns : console_terminal::columns();
    int rows = cells ? screen::rows : console_terminal::rows();
    *info = {};
    info->winleft = info->wintop = 1;
    // The narrowing loses nothing: the screen is 80x25, and terminal::size caps both dimensions at
    // 255.
    info->winright = static_cast<unsigned char>(columns);
    info->winbottom = static_cast<unsigned char>(rows);
    info->attribute = static_cast<unsigned char>(cells ? attribute : console::plain_attribute);
    info->normattr = console::plain_attribute;
    info->currmode = 3; // 80-column colour text
    info->screenheight = static_cast<unsigned char>(rows);
    info->screenwidth = static_cast<unsigned char>(columns);
    // On the terminal this can send a position request and wait for the reply, unlike the fields
    // above.
    info->curx = static_cast<unsigned char>(dos::wherex());
    info->cury = static_cast<unsigned char>(dos::wherey());
}

int dos::cprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = console::format_text(format, arguments);
    va_end(arguments);
    console::write_text(text, true);
    // Counts the formatted code page 437 bytes, before a side converts them.
    return static_cast<int>(text.size());
}

int dos::cputs(const char* text) {
    std::string_view view(text);
    console::write_text(view, true);
    return view.empty() ? 0 : static_cast<unsigned char>(view.back());
}

int dos::printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = console::format_text(format, arguments);
    va_end(arguments);
    console::write_output(text);
    // The count is taken from the text as formatted, so carriage returns added for a redirected
    // stream aren't in it.
    return static_cast<int>(text.size());
}

int dos::puts(const char* text) {
    console::write_output(std::string(text) + '\n');
    return 0;
}

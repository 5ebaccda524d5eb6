// The text console on the machine's screen: the 80x25 cells in the session's
// shared memory, which the screen process shows in text mode. While graphics
// are on, text is drawn on the page on view at the cursor's cell in colour
// 15, as the BIOS does.
#include "platform/console/console.h"
#include "platform/display/screen_shared.h"
#include "platform/display/text_cells.h"
#include "platform/display/text_font.h"
#include "platform/link/screen_link.h"

namespace console_screen {
namespace {

constexpr int graphics_text_colour = 15;

screen::Shared& memory() {
    return screen::shared();
}

bool is_control(unsigned char byte) {
    return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t' || byte == 7;
}

void draw_on_page(std::string_view text) {
    screen::Shared& shown = memory();
    std::uint8_t* page = &shown.pages[shown.visual_page & 1][0][0];
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (!is_control(byte))
            text_font::draw_glyph(page, shown.text.cursor_row, shown.text.cursor_column, byte,
                                  graphics_text_colour, -1);
        text_cells::write(shown.text, std::string_view(&c, 1), graphics_text_colour);
    }
}

} // namespace

void write(std::string_view text, int attribute) {
    if (memory().mode == screen::Mode::graphics)
        draw_on_page(text);
    else
        text_cells::write(memory().text, text, static_cast<std::uint8_t>(attribute));
    screen_link::notify_change();
}

void clear(int attribute) {
    text_cells::clear(memory().text, static_cast<std::uint8_t>(attribute));
    screen_link::notify_change();
}

void clear_to_end_of_row(int attribute) {
    text_cells::clear_to_end_of_row(memory().text, static_cast<std::uint8_t>(attribute));
    screen_link::notify_change();
}

void move_cursor(int column, int row) {
    if (column < 1 || row < 1 || column > screen::columns || row > screen::rows) return;
    text_cells::move_cursor(memory().text, row - 1, column - 1);
    screen_link::notify_change();
}

int column() {
    return memory().text.cursor_column + 1;
}

int row() {
    return memory().text.cursor_row + 1;
}

} // namespace console_screen

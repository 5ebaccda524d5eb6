// The relay between a host program and the text cells over any output: the
// emulator seeded with cells, then fed in pieces that cut sequences and
// UTF-8 anywhere. After each piece the emulator's cursor is on the screen
// and every cell is readable; after the last, a reset gives a known screen.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/host_terminal_internal.h"

namespace {

// Seed: the first bytes choose the fill, its colour and the cursor.
constexpr std::size_t seed_bytes = 4;

screen::TextScreen seed_from(const std::uint8_t* data) {
    screen::TextScreen seed{};
    for (auto& row : seed.cells)
        for (screen::Cell& cell : row) cell = {data[0], data[1]};
    seed.cursor_row = static_cast<std::uint8_t>(data[2] % screen::rows);
    seed.cursor_column = static_cast<std::uint8_t>(data[3] % screen::columns);
    return seed;
}

void check_emulator(host_terminal::Relay& relay) {
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(relay.terminal), &cursor);
    FUZZ_CHECK(cursor.row >= 0 && cursor.row < screen::rows);
    // Past the last column is where a terminal waits to wrap.
    FUZZ_CHECK(cursor.col >= 0 && cursor.col <= screen::columns);
    for (int row = 0; row < screen::rows; ++row) {
        for (int column = 0; column < screen::columns; ++column) {
            VTermScreenCell cell{};
            FUZZ_CHECK(vterm_screen_get_cell(relay.screen, VTermPos{row, column}, &cell) == 1);
            FUZZ_CHECK(cell.width <= 2);
        }
    }
}

void check_cursor(const screen::TextScreen& cells) {
    FUZZ_CHECK(cells.cursor_row < screen::rows && cells.cursor_column < screen::columns);
}

// The seeded emulator shows the seed: every glyph and colour as it was
// (the blank glyph 0 as a space), the cursor where it was.
void check_seeded(host_terminal::Relay& relay, const screen::TextScreen& seed) {
    screen::TextScreen cells{};
    host_terminal::copy_cells(relay, cells);
    const screen::Cell fill = seed.cells[0][0];
    const std::uint8_t glyph = fill.character == 0 ? ' ' : fill.character;
    for (const auto& row : cells.cells)
        for (const screen::Cell& cell : row)
            FUZZ_CHECK(cell.character == glyph && cell.attribute == fill.attribute);
    FUZZ_CHECK(cells.cursor_row == seed.cursor_row && cells.cursor_column == seed.cursor_column);
}

// CAN and ST end any sequence or string the output left open, CSI ? 5 l turns off the
// reversed screen (which a reset keeps) and ESC c resets the rest: cleared
// in the default colours, the cursor home. "ok" then stands at the top left
// in 0x07 with the cursor after it.
void check_reset(host_terminal::Relay& relay) {
    host_terminal::feed(relay, "\x18\x1b\\\x1b[?5l\x1b"
                               "c"
                               "ok");
    screen::TextScreen cells{};
    host_terminal::copy_cells(relay, cells);
    FUZZ_CHECK(cells.cells[0][0].character == 'o' && cells.cells[0][1].character == 'k');
    FUZZ_CHECK(cells.cells[0][0].attribute == 0x07 && cells.cells[24][79].attribute == 0x07);
    FUZZ_CHECK(cells.cells[24][79].character == ' ');
    FUZZ_CHECK(cells.cursor_row == 0 && cells.cursor_column == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < seed_bytes) return 0;
    const screen::TextScreen seed = seed_from(data);
    auto relay = host_terminal::make_relay(seed);
    check_seeded(*relay, seed);
    std::string_view output(reinterpret_cast<const char*>(data) + seed_bytes, size - seed_bytes);
    // Pieces of 1, 2, ... 97 bytes, as reads of a pipe might come.
    std::size_t piece = 1;
    while (!output.empty()) {
        std::size_t length = std::min(piece, output.size());
        host_terminal::feed(*relay, output.substr(0, length));
        output.remove_prefix(length);
        piece = piece % 97 + 1;
        check_emulator(*relay);
        screen::TextScreen cells{};
        host_terminal::copy_cells(*relay, cells);
        check_cursor(cells);
        host_terminal::take_replies(*relay);
    }
    check_reset(*relay);
    return 0;
}

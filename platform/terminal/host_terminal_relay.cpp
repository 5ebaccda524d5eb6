// The emulator between a host program and the text cells: libvterm reads
// the program's output, and its screen is turned back into code page 437
// cells in the PC's colours.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/cp437.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/host_terminal_internal.h"

namespace host_terminal {
namespace {

// A terminal numbers colours red = 1, blue = 4; the PC blue = 1, red = 4.
constexpr std::uint8_t swap_red_blue[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The 16 colours as the machine shows them, by PC colour number.
constexpr std::uint8_t standard_rgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// Cells whose byte a terminal would take as a control show its picture.
struct Picture {
    std::uint8_t byte;
    std::string_view text;
};
constexpr Picture control_pictures[] = {{0, " "}, {7, "•"},  {8, "◘"},
                                        {9, "○"}, {10, "◙"}, {13, "♪"}};

std::string_view glyph_text(std::uint8_t byte) {
    for (const Picture& picture : control_pictures)
        if (picture.byte == byte) return picture.text;
    return cp437::utf8_of(byte);
}

std::string sgr_of(std::uint8_t attribute) {
    int foreground = attribute & 15, background = attribute >> 4 & 7;
    std::string text =
        "\x1b[0;" + std::to_string((foreground & 8 ? 90 : 30) + swap_red_blue[foreground & 7]);
    text += ";" + std::to_string(40 + swap_red_blue[background]);
    if (attribute & 0x80) text += ";5";
    return text + "m";
}

std::string cursor_to(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The cells as a terminal would be told to draw them, then the cursor
// placed and the pen reset, so the child starts in the default colours.
std::string seed_text(const screen::TextScreen& seed) {
    std::string text;
    int last_attribute = -1;
    for (int row = 0; row < screen::rows; ++row) {
        text += cursor_to(row, 0);
        for (const screen::Cell& cell : seed.cells[row]) {
            if (cell.attribute != last_attribute) text += sgr_of(cell.attribute);
            last_attribute = cell.attribute;
            text += glyph_text(cell.character);
        }
    }
    return text + "\x1b[0m" + cursor_to(seed.cursor_row, seed.cursor_column);
}

void collect(const char* bytes, std::size_t length, void* user) {
    static_cast<Relay*>(user)->sent.append(bytes, length);
}

void free_relay(Relay* relay) {
    if (relay->terminal) vterm_free(relay->terminal);
    delete relay;
}

std::uint8_t glyph_of(Relay& relay, std::uint32_t code_point) {
    if (code_point == 0) return ' ';
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
    auto [at, fresh] = relay.glyphs.try_emplace(code_point, '?');
    int byte = fresh ? cp437::byte_of(code_point) : -1;
    if (byte >= 0) at->second = static_cast<std::uint8_t>(byte);
    return at->second;
}

int nearest_standard(const VTermColor& rgb) {
    int best = 0, best_distance = 1 << 30;
    for (int colour = 0; colour < 16; ++colour) {
        int red = rgb.rgb.red - standard_rgb[colour][0];
        int green = rgb.rgb.green - standard_rgb[colour][1];
        int blue = rgb.rgb.blue - standard_rgb[colour][2];
        int distance = red * red + green * green + blue * blue;
        if (distance < best_distance) best = colour, best_distance = distance;
    }
    return best;
}

int colour_of(const Relay& relay, VTermColor colour, int default_colour) {
    if (colour.type & VTERM_COLOR_DEFAULT_MASK) return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
        return (colour.indexed.idx & 8) | swap_red_blue[colour.indexed.idx & 7];
    vterm_screen_convert_color_to_rgb(relay.screen, &colour);
    return nearest_standard(colour);
}

std::uint8_t attribute_of(const Relay& relay, const VTermScreenCell& cell) {
    int foreground = colour_of(relay, cell.fg, 7), background = colour_of(relay, cell.bg, 0);
    if (cell.attrs.bold) foreground |= 8;
    if (cell.attrs.reverse) std::swap(foreground, background);
    return static_cast<std::uint8_t>(foreground | (background & 7) << 4 |
                                     (cell.attrs.blink ? 0x80 : 0));
}

// libvterm 0.1 keeps 16 arguments of a control sequence and writes past
// them, over its own state, at the 16th separator (';' or ':'): separators
// beyond 15 are dropped. Anything that is not a final byte stays in the
// sequence, so no sequence libvterm is still reading is taken for text.
constexpr int max_separators = 15;

std::string without_extra_separators(int& sequence, std::string_view bytes) {
    constexpr int in_text = 0, after_escape = 1, in_control = 2;
    std::string kept;
    kept.reserve(bytes.size());
    for (char byte : bytes) {
        auto code = static_cast<unsigned char>(byte);
        if (code == 0x1b) {
            sequence = after_escape;
        } else if (sequence == after_escape) {
            if (code == '[')
                sequence = in_control;
            else if (code >= 0x30)
                sequence = in_text;
        } else if (sequence >= in_control) {
            if (code == ';' || code == ':') {
                if (sequence - in_control == max_separators) continue;
                ++sequence;
            } else if (code >= 0x40 && code <= 0x7E) {
                sequence = in_text;
            }
        }
        kept += byte;
    }
    return kept;
}

// A screenful of line feeds at the bottom row scrolls every row away.
constexpr int rows_scrolled_away = screen::rows;

// Printable ASCII and the controls that only move the cursor within its row
// or down: text of no escape, no mode, no scroll region.
bool plain(std::string_view bytes) {
    for (unsigned char byte : bytes)
        if ((byte < 0x20 || byte > 0x7E) && byte != '\r' && byte != '\n' && byte != '\t' &&
            byte != '\b')
            return false;
    return true;
}

// Where the output that still shows begins: just after a CR LF that has a
// screenful of line feeds behind it, or 0. While the cursor is on the bottom
// row every line feed of plain text scrolls the whole screen, so what lay
// before that CR LF has scrolled away by the end, and the CR LF left the
// cursor at the start of the bottom row: a CR there gives the same end.
std::size_t still_shown_from(Relay& relay, std::string_view bytes) {
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(relay.terminal), &cursor);
    if (cursor.row != screen::rows - 1) return 0;
    int line_feeds = 0;
    std::size_t at = bytes.size();
    while (at > 0 && line_feeds < rows_scrolled_away)
        if (bytes[--at] == '\n') ++line_feeds;
    if (line_feeds < rows_scrolled_away) return 0;
    for (; at >= 2; --at)
        if (bytes[at - 1] == '\n' && bytes[at - 2] == '\r') return at;
    return 0;
}

} // namespace

std::unique_ptr<Relay, void (*)(Relay*)> make_relay(const screen::TextScreen& seed) {
    std::unique_ptr<Relay, void (*)(Relay*)> relay(new Relay, free_relay);
    relay->terminal = vterm_new(screen::rows, screen::columns);
    vterm_set_utf8(relay->terminal, 1);
    vterm_output_set_callback(relay->terminal, collect, relay.get());
    relay->screen = vterm_obtain_screen(relay->terminal);
    // Full-screen programs draw on the alternate screen and leave the
    // prompt and what came before as they were when they end.
    vterm_screen_enable_altscreen(relay->screen, 1);
    vterm_screen_reset(relay->screen, 1);
    // The seed's own sequences place the cursor and set colours only: the
    // child's output still counts as plain text after them.
    std::string seed_bytes = seed_text(seed);
    vterm_input_write(relay->terminal, seed_bytes.data(), seed_bytes.size());
    return relay;
}

void feed(Relay& relay, std::string_view bytes) {
    relay.plain_so_far = relay.plain_so_far && plain(bytes);
    std::size_t from = relay.plain_so_far ? still_shown_from(relay, bytes) : 0;
    if (from > 0) {
        vterm_input_write(relay.terminal, "\r", 1);
        bytes.remove_prefix(from);
    }
    if (relay.sequence == 0 && bytes.find('\x1b') == std::string_view::npos) {
        vterm_input_write(relay.terminal, bytes.data(), bytes.size());
        return;
    }
    std::string kept = without_extra_separators(relay.sequence, bytes);
    vterm_input_write(relay.terminal, kept.data(), kept.size());
}

void copy_cells(Relay& relay, screen::TextScreen& out) {
    for (int row = 0; row < screen::rows; ++row) {
        for (int column = 0; column < screen::columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(relay.screen, VTermPos{row, column}, &cell);
            out.cells[row][column] = {glyph_of(relay, cell.chars[0]), attribute_of(relay, cell)};
        }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(relay.terminal), &cursor);
    out.cursor_row = static_cast<std::uint8_t>(std::clamp(cursor.row, 0, screen::rows - 1));
    out.cursor_column = static_cast<std::uint8_t>(std::clamp(cursor.col, 0, screen::columns - 1));
}

std::string take_replies(Relay& relay) {
    return std::exchange(relay.sent, std::string());
}

} // namespace host_terminal

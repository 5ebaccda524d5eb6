/*
 * Carries the text screen, waiting keys and clock into a DOSBox run as one block of bytes, and
 * takes the screen and keys back out of the block that the run leaves. before_data packs the
 * shared screen and empties the keyboard queue. Afterwards read_after checks and unpacks the
 * returned bytes into an After, which apply_after writes to the shared screen and after_rows turns
 * into plain lines. The two blocks have different layouts, but both store a cell as character then
 * attribute, and a key low byte first.
 */
#include "platform/dosbox/dosbox_screen.h"

#include <algorithm>
#include <cstring>

#include "platform/display/screen_shared.h"
#include "platform/dos_calls.h"
#include "platform/link/keyboard.h"
#include "platform/link/screen_link.h"

namespace dosbox {

namespace {

// The before block has fixed offsets: 4000 bytes of cells, then cursor column, cursor row, caps
// lock and key count, room for a full key buffer, and 8 bytes of clock.
constexpr std::size_t cells_size = 80 * 25 * 2;
constexpr std::size_t keys_end = cells_size + 4 + 2 * keyboard::buffer_size;
constexpr std::size_t before_size = keys_end + 8;
constexpr std::size_t after_header = 5;

// Outside text mode every cell goes out as a space with attribute 0x07, so the block keeps its
// size.
void put_cells(std::string& out, const screen::Shared& memory) {
    for (const auto& row : memory.text.cells)
        for (const screen::Cell& cell : row) {
            bool text = memory.mode == screen::Mode::text;
            out += static_cast<char>(text ? cell.character : ' ');
            out += static_cast<char>(text ? cell.attribute : 0x07);
        }
}

// Low byte first: 0x1234 in two bytes is written as 34 12.
void put_little(std::string& out, std::uint32_t value, int bytes) {
    for (int at = 0; at < bytes; ++at) out += static_cast<char>(value >> (8 * at) & 0xFF);
}

// The machine's date, and its time as the BIOS counts it: 1193180 / 65536
// ticks a second (about 18.2), from midnight.
void put_clock(std::string& out) {
    struct dos::date today {};
    struct dos::time now {};
    dos::getdate(&today);
    dos::gettime(&now);
    put_little(out, static_cast<std::uint32_t>(today.da_year), 2);
    put_little(out, static_cast<std::uint32_t>(today.da_mon), 1);
    put_little(out, static_cast<std::uint32_t>(today.da_day), 1);
    // One second is 100 hundredths, or 18.2 ticks, and is sent as 19; 18 ticks would read back as
    // 0.98 seconds. The 64-bit type is needed because a late hour times 1193180 does not fit in 32
    // bits.
    std::uint64_t hundredths =
        ((now.ti_hour * 60ULL + now.ti_min) * 60 + now.ti_sec) * 100 + now.ti_hund;
    // Rounded up: DOS reads the ticks back rounding down, and must not show
    // the second before.
    put_little(out, static_cast<std::uint32_t>((hundredths * 1193180 + 6553599) / 6553600), 4);
}

} // namespace

std::string before_data() {
    const screen::Shared& memory = screen::shared();
    bool text = memory.mode == screen::Mode::text;
    std::string out;
    out.reserve(before_size);
    put_cells(out, memory);
    out += static_cast<char>(text ? memory.text.cursor_column : 0);
    out += static_cast<char>(text ? memory.text.cursor_row : 0);
    out += static_cast<char>(keyboard::caps_lock() ? 1 : 0);
    std::string keys;
    // Taking the keys removes them from the queue, so a second call would not find them again.
    while (std::optional<machine::BiosKey> key = keyboard::take()) {
        keys += static_cast<char>(*key & 0xFF);
        keys += static_cast<char>(*key >> 8);
    }
    out += static_cast<char>(keys.size() / 2);
    out += keys;
    // Unused key slots are filled with zeros so that the clock starts at keys_end however many
    // keys were waiting.
    out.resize(keys_end, '\0');
    put_clock(out);
    return out;
}

// The header is mode, columns, last row, cursor column and cursor row. Fewer than five bytes leave
// found false; a screen that is not 80 by 25 text can still bring keys.
After read_after(const std::string& bytes) {
    After after;
    if (bytes.size() < after_header) return after;
    after.found = true;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    int mode = byte(0), columns = byte(1), last_row = byte(2);
    bool text_mode = mode == 2 || mode == 3 || mode == 7;
    bool with_cells = text_mode && columns == 80 && last_row == 24;
    // If the cells are cut short, text stays false and no keys are read either, since they would
    // start past the end.
    after.text = with_cells && bytes.size() >= after_header + cells_size;
    // The keys follow the cells, or the header where there are none.
    std::size_t keys_at = after_header + (with_cells ? cells_size : 0);
    if (bytes.size() > keys_at) {
        // The stored count is capped at the buffer's size, and the loop also stops at the end of
        // the bytes, dropping half a key.
        std::size_t count = std::min<std::size_t>(byte(keys_at), keyboard::buffer_size);
        for (std::size_t at = keys_at + 1; count > 0 && at + 1 < bytes.size(); at += 2, --count)
            after.keys.push_back(static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8));
    }
    if (!after.text) return after;
    // Clamped because the cursor later picks rows of the 80 by 25 cell array.
    after.cursor_column = std::min(int(byte(3)), 79);
    after.cursor_row = std::min(int(byte(4)), 24);
    std::memcpy(after.cells, bytes.data() + after_header, cells_size);
    return after;
}

// Without a found block the screen is left as it was; with one but no text it is blanked.
void apply_after(const After& after) {
    if (!after.found) return;
    screen::Shared& memory = screen::shared();
    screen::TextScreen& text = memory.text;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            text.cells[row][column] =
                after.text ? screen::Cell{after.cells[row][column][0], after.cells[row][column][1]}
                           : screen::Cell{' ', 0x07};
    text.cursor_row = static_cast<std::uint8_t>(after.cursor_row);
    text.cursor_column = static_cast<std::uint8_t>(after.cursor_column);
    // Told last, when cells and cursor are both in place.
    screen_link::notify_change();
}

std::vector<std::string> after_rows(const After& after, int start_row) {
    std::vector<std::string> rows;
    // With start_row 10 and the cursor on row 12, rows 10 and 11 are returned, and 12 if it has
    // text; with the cursor on row 3, it starts from row 0.
    if (!after.text) return rows;
    // A program that cleared the screen left its text from the top.
    int first = start_row <= after.cursor_row ? start_row : 0;
    for (int row = first; row <= after.cursor_row; ++row) {
        std::string line;
        for (const auto& cell : after.cells[row]) line += static_cast<char>(cell[0]);
        // The explicit length 2 makes the NUL count as a blank too. On a blank row the search
        // gives npos, and adding 1 wraps to 0, which erases the whole line.
        line.erase(line.find_last_not_of(" \0", std::string::npos, 2) + 1);
        // The cursor's own row counts only when the program left text on it.
        if (row < after.cursor_row || !line.empty()) rows.push_back(line);
    }
    return rows;
}

} // namespace dosbox

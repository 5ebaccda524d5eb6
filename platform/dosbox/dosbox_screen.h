// The text screen across a DOSBox run: ours into DOSBox's before the
// program (BEFORE.DAT, read by our before program), DOSBox's back into ours
// after it (AFTER.DAT, written by our after program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosbox {

// BEFORE.DAT: our cells (a cleared screen in graphics mode), the cursor,
// the Caps Lock flag and the type-ahead buffer's keys, which move into
// DOSBox's buffer.
std::string before_data();

// What AFTER.DAT says about the text screen DOSBox left, and the keys its
// BIOS buffer held unread.
struct After {
    bool found = false; // the after program ran
    bool text = false;  // it left 80x25 text, whose cells follow
    unsigned char cells[25][80][2] = {};
    int cursor_column = 0, cursor_row = 0;
    std::vector<std::uint16_t> keys; // BIOS pairs, oldest first
};
After read_after(const std::string& bytes);

// Into the session's cells and cursor (a cleared screen unless DOSBox left
// text); nothing when the after program never ran.
void apply_after(const After& after);
// The rows from start_row to the after screen's cursor row, trailing blanks
// trimmed: what a terminal shows of the program's text.
std::vector<std::string> after_rows(const After& after, int start_row);

} // namespace dosbox

/*
 * Tests the listing, the highlight position and the flags against each other and stops the program
 * at the first contradiction. Each check returns nullptr or a message built in one shared buffer,
 * which check_invariants copies into its output line before aborting. The checks run in a fixed
 * order, because later ones rely on values that earlier ones have passed.
 */
#include "control/invariants.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "diskerror/drive_probe.h"
#include "platform/dos.h"

namespace {

constexpr int column_rows = 20; // names per column
// The screen holding slot 460 starts at 1 + 100 * ((460 - 1) / 100).
constexpr int last_first_slot = 1 + screen_entries * ((catalogue_capacity - 1) / screen_entries);

char fault[160];

// The format attribute lets the compiler check the values against the format; vsnprintf cuts a
// message longer than the buffer.
__attribute__((format(printf, 1, 2))) const char* describe(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::vsnprintf(fault, sizeof fault, format, values);
    va_end(values);
    return fault;
}

bool is_flag(int value) {
    return value == 0 || value == 1;
}

const char* broken_listing() {
    const ListView& v = list_view;
    int total = catalogue.total;
    if (total < 0 || total > catalogue_capacity)
        return describe("total %d is not within 0..460", total);
    if (v.first < 1 || v.first > last_first_slot || (v.first - 1) % screen_entries != 0)
        return describe("first %d is not one of 1, 101, 201, 301, 401", v.first);
    // A part-filled screen ends at total: first 201 with total 250 gives 250, not 300. An empty
    // list gives 0.
    int expected_last = v.first + screen_entries - 1 < total ? v.first + screen_entries - 1 : total;
    if (v.last != expected_last)
        return describe("last %d is not min(first %d + 99, total %d)", v.last, v.first, total);
    if (total == 0 && v.selected != v.first)
        return describe("nothing listed but selected %d is not first %d", v.selected, v.first);
    if (total > 0 && (v.selected < v.first || v.selected > v.last))
        return describe("selected %d is outside first %d..last %d", v.selected, v.first, v.last);
    return nullptr;
}

// Cells fill column by column: first 101 and selected 145 give k = 44, so column 2, row 4, both
// counted from 0.
const char* broken_cursor() {
    const ListView& v = list_view;
    int k = v.selected - v.first;
    int x = first_cell_x + cell_width * (k / column_rows);
    int y = first_cell_y + cell_height * (k % column_rows);
    if (v.cursor_x != x || v.cursor_y != y)
        return describe("cursor (%d, %d) is not at (%d, %d), the cell of selected %d - first %d",
                        v.cursor_x, v.cursor_y, x, y, v.selected, v.first);
    return nullptr;
}

} // namespace

const char* broken_invariant() {
    if (const char* listing = broken_listing()) return listing;
    // Needs the listing check first, which rules out a selected below first and so a negative k.
    if (const char* cursor = broken_cursor()) return cursor;
    if (!is_flag(list_view.page)) return describe("page %d is not 0 or 1", list_view.page);
    if (!is_flag(disk_error.abort_flag) || !is_flag(disk_error.fail_flag))
        return describe("disk-error flags abort %d, fail %d are not 0 or 1", disk_error.abort_flag,
                        disk_error.fail_flag);
    return nullptr;
}

void check_invariants() {
    const char* broken = broken_invariant();
    if (broken == nullptr) return;
    char line[200];
    int length = std::snprintf(line, sizeof line, "ROAMER invariant broken: %s\n", broken);
    // snprintf returns the length the full text would have had, so the count is capped at what the
    // buffer can hold.
    if (length > 0)
        dos::write(dos::STDERR_HANDLE, line, std::min<unsigned>(length, sizeof line - 1));
    std::abort();
}

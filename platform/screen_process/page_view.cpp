/*
 * Turns the machine's picture into window colours, redoing only what differs from last time. The
 * page on view, or the text screen rendered to the same form, is one colour number a pixel; it is
 * compared with State::page_shown, and the differing rectangle goes through the palette into
 * State::page. Both modes share that record, so switching between them needs no reset. The caller
 * shows page.changed before converting again, as each conversion replaces it.
 */
#include "platform/screen_process/page_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/display/bgi_format.h"
#include "platform/screen_process/timing.h"

namespace screen_process {

namespace {

using Colours = std::uint32_t[16];

// Text keeps the standard colours; graphics show colour 0 as the background.
void make_colours(const screen::Shared& memory, Colours colours) {
    bool graphics = memory.mode == screen::Mode::graphics;
    const std::uint8_t* palette = graphics ? memory.palette : bgi::standard_palette;
    for (int i = 0; i < 16; ++i) {
        // Only colour 0 is redirected: a background of 17 is masked to 1, so colour 0 shows
        // palette entry 1.
        int entry = graphics && i == 0 ? memory.background & 15 : i;
        const std::uint8_t* rgb = palette + 3 * entry;
        colours[i] =
            0xFF000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
}

// The columns of a row that differ from the row shown, as [first, last).
std::pair<int, int> changed_columns(const std::uint8_t* row, const std::uint8_t* shown) {
    int first = 0, last = screen::width;
    while (first < last && row[first] == shown[first]) ++first;
    while (last > first && row[last - 1] == shown[last - 1]) --last;
    // Differences at columns 5 and 9 give {5, 10}; equal rows give an empty range at the width.
    return {first, last};
}

// The least rectangle holding every colour number that differs from the
// ones shown.
Rect changed_numbers(const std::uint8_t* numbers, const std::uint8_t* shown) {
    // The bounds start inside out, so the first differing row sets them all, and with no
    // difference right stays below left.
    int left = screen::width, right = 0, top = screen::height, bottom = 0;
    for (int y = 0; y < screen::height; ++y) {
        const std::uint8_t* row = numbers + y * screen::width;
        const std::uint8_t* was = shown + y * screen::width;
        if (std::memcmp(row, was, screen::width) == 0) continue;
        auto [first, last] = changed_columns(row, was);
        left = std::min(left, first), right = std::max(right, last);
        top = std::min(top, y), bottom = y + 1;
    }
    if (right <= left) return {};
    // Changes at (10, 3) and (20, 7) give left 10, right 21, top 3, bottom 8: the rectangle {10,
    // 3, 11, 5}.
    return {left, top, right - left, bottom - top};
}

// The part of the numbers converted through the colours, and kept as shown.
void convert_numbers(State& screen, const std::uint8_t* numbers, const Colours colours, Rect part) {
    Converted& page = screen.page;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const std::uint8_t* from = numbers + y * screen::width;
        std::uint32_t* row = page.argb.data() + y * screen::width;
        // The mask keeps the index within the 16 colours; page_shown keeps the unmasked number, as
        // the next comparison is with unmasked ones.
        for (int x = part.x; x < part.x + part.width; ++x) row[x] = colours[from[x] & 15];
        std::memcpy(&screen.page_shown[y * screen::width + part.x], from + part.x, part.width);
    }
    page.changed = part;
}

void convert_page(State& screen, const std::uint8_t* numbers, const Colours colours) {
    Converted& page = screen.page;
    // A palette change leaves the numbers equal, so comparing them would miss it: new colours
    // convert everything. The size comes from the type because the parameter is only a pointer.
    bool whole = page.argb.empty() || std::memcmp(colours, screen.page_colours, sizeof(Colours));
    if (page.argb.empty()) {
        page.argb.resize(screen::width * screen::height);
        page.size = {screen::width, screen::height};
        screen.page_shown.resize(screen::width * screen::height);
    }
    std::memcpy(screen.page_colours, colours, sizeof(Colours));
    Rect part = whole ? Rect{0, 0, screen::width, screen::height}
                      : changed_numbers(numbers, screen.page_shown.data());
    convert_numbers(screen, numbers, colours, part);
}

} // namespace

void convert_page_on_view(State& screen) {
    static std::uint8_t text_picture[screen::height][screen::width];
    screen::Shared& memory = *screen.memory;
    Colours colours;
    make_colours(memory, colours);
    screen.shown_mode = memory.mode;
    if (memory.mode == screen::Mode::graphics) {
        convert_page(screen, &memory.pages[memory.visual_page & 1][0][0], colours);
        return;
    }
    // Kept for picture_pending, which compares it with the current phase to tell when a blink is
    // due.
    screen.shown_phase = timing::phase_at(screen::monotonic_ms());
    text_font::render(memory.text, screen.shown_phase, &text_picture[0][0]);
    convert_page(screen, &text_picture[0][0], colours);
}

} // namespace screen_process

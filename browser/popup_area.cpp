/*
 * Saves the pixels under a popup strip, draws its frame, runs its key loop and puts the pixels
 * back. A caller saves before drawing and hands the same area to the restore, which also frees it.
 */
#include "browser/popup_area.h"

#include <cctype>

#include "browser/screen.h"
#include "control/settings.h"
#include "platform/dos.h"
#include "platform/gfx.h"

void* save_popup_area(int left, int top, int right, int bottom) {
    void* area = dos::farmalloc(gfx::imagesize(left, top, right, bottom));
    if (area != nullptr) gfx::getimage(left, top, right, bottom, area);
    return area;
}

void restore_popup_area(int left, int top, void* area) {
    // Without a saved image, the whole browser is redrawn to remove the strip.
    if (area == nullptr) {
        redraw_browser();
        return;
    }
    gfx::putimage(left, top, area, gfx::COPY_PUT);
    dos::farfree(area);
}

void draw_strip_frame(int left, int top, int right, int bottom) {
    gfx::setfillstyle(gfx::SOLID_FILL, settings.bar_colour);
    gfx::bar(left, top, right, bottom - 1);
    gfx::setcolor(8);
    gfx::rectangle(left, top, right, bottom);
    gfx::setcolor(settings.text_colour);
}

StripKey strip_key(int key, int close_key, int cursor, int last) {
    // Arrow keys are matched by scan code, 75 and 77, which equal K and M; the 0 that getch
    // returns before a scan code falls through to none.
    constexpr int enter = 13, escape = 27, left = 'K', right = 'M';
    if (key == enter) return StripKey::choose;
    if (key == escape || key == close_key) return StripKey::close;
    if (key == left && cursor > 0) return StripKey::left;
    if (key == right && cursor < last) return StripKey::right;
    return StripKey::none;
}

namespace {

void move_highlight(std::int16_t& cursor, int step, DrawItemBox draw_box) {
    int left_alone = cursor;
    cursor = static_cast<std::int16_t>(cursor + step);
    // The box callback redraws the item's text as well as its fill.
    draw_box(cursor, strip_highlight_colour);
    draw_box(left_alone, settings.bar_colour);
}

} // namespace

// The cursor follows each move even if the strip is then closed, so callers must check the result
// before using it.
bool choose_in_strip(std::int16_t& cursor, int close_key, int last, DrawItemBox draw_box) {
    for (;;) {
        switch (strip_key(std::toupper(dos::getch()), close_key, cursor, last)) {
        case StripKey::choose: return true;
        case StripKey::close: return false;
        case StripKey::left: move_highlight(cursor, -1, draw_box); break;
        case StripKey::right: move_highlight(cursor, +1, draw_box); break;
        case StripKey::none: break;
        }
    }
}

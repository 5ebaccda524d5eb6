// What the two popup strips share: the screen kept under them in far memory
// while they are open, their frame, and what a key does in them.
#pragma once

#include <cstdint>

// Allocates the area and copies the screen into it; NULL when far memory is
// short (the strip then opens over an unsaved screen).
void* save_popup_area(int left, int top, int right, int bottom);
// Puts the screen back and frees the area. Without an area the browser is
// redrawn in full instead, so the screen still comes back whole.
void restore_popup_area(int left, int top, void* area);

// The strip's background in the bar colour and its border in colour 8; leaves
// the text colour set for its items.
void draw_strip_frame(int left, int top, int right, int bottom);

enum class StripKey { none, choose, close, left, right };

// What a key byte, after toupper, does in a strip that close_key closes and
// whose highlight stands at cursor of 0 to last. The 0 of an extended key is
// none: its scan code acts alone (Left 'K', Right 'M').
StripKey strip_key(int key, int close_key, int cursor, int last);

// The box behind the highlighted item; the others stand in the bar colour.
inline constexpr int strip_highlight_colour = 0;

// Draws item's box in fill, then the item over it.
using DrawItemBox = void (*)(int item, int fill);

// Reads keys and moves the highlight from cursor until Enter, Esc or
// close_key (after toupper); true when Enter chose the item under it.
bool choose_in_strip(std::int16_t& cursor, int close_key, int last, DrawItemBox draw_box);

// The screen under a popup strip, kept in far memory while the strip is open.
#pragma once

// Allocates the area and copies the screen into it; NULL when far memory is
// short (the strip then opens over an unsaved screen).
void* save_popup_area(int left, int top, int right, int bottom);
// Puts the screen back and frees the area. Without an area the browser is
// redrawn in full instead, so the screen still comes back whole.
void restore_popup_area(int left, int top, void* area);

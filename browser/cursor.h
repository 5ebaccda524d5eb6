// Moving the highlight over the screen and paging a hundred entries at a time.
#pragma once

void cursor_up();
void cursor_down();
void cursor_left();
void cursor_right();
void page_up();
void page_down();

// The arithmetic of the moves on list_view: false, and nothing changed, when
// the move is not allowed.
bool step_up();
bool step_down();
bool step_left();
bool step_right();
bool step_page_up();
bool step_page_down();

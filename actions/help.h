// The two help pages F1 shows over the browser.
#pragma once

void draw_help_page_1(int text_colour, int bar_colour);
void draw_help_page_2(int text_colour, int bar_colour);

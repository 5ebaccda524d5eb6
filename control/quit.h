// Esc in the browser: the quit question and the farewell.
#pragma once

// Returns only when the user says no.
void quit_prompt(int text_colour, int bar_colour, int saved_attribute);

#include "control/quit.h"

// Not built yet: Esc does nothing until the quit question and farewell land.
void quit_prompt(int, int, int) {}

// The machine's own picture on the window: the page on view, or the text
// screen drawn in the 8x14 font, through the palette into State::page,
// where it differs from what was converted last.
#pragma once

#include "platform/screen_process/screen_state.h"

namespace screen_process {

// Converts what changed of the page or the cells (all of it when the colours
// changed) and notes it in State::page.changed.
void convert_page_on_view(State& screen);

} // namespace screen_process

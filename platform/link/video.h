// The machine's screen as the graphics calls see it: initgraph switches it
// to graphics mode, closegraph back to text mode. The window itself belongs
// to the screen process and outlives every program.
#pragma once

namespace video {

// Graphics mode on the screen: 0, or gfx::grNotDetected without a window.
int open();
// Text mode again: the cells cleared, the cursor at the top left.
void close();

} // namespace video

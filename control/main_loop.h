// The browser's main loop.
#pragma once

// Polls and dispatches key bytes without end.
[[noreturn]] void run_main_loop();

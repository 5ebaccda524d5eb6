// The s key: line-art figures until a key is pressed.
#pragma once

// Returns the key test's result that ended it.
int run_screen_saver();

// Waiting for a DOSBox run: the window's close, the key script played into
// DOSBox headless, keys from the terminal without a window, and the limit.
#pragma once

#include "platform/dosbox/dosbox_guest.h"
#include "platform/dosbox/dosbox_process.h"

namespace dosbox {

enum class KeySource {
    window,   // the screen sends the window's keys itself
    script,   // headless: the key script, played here
    terminal, // no window: the terminal's keys, passed on here
};

struct Watch {
    Child child;
    Guest guest; // no picture when DOSBox shows its own window
    KeySource keys = KeySource::window;
    int wake_fd = -1; // the screen's connection, readable on news; -1 none
    // DOSBox's layout is the US one, so a character's US key types it there.
    bool us_layout = true;
};

enum class Ending {
    ended,   // DOSBox ended by itself
    closed,  // the window was closed
    limited, // headless, still running 10 s after the script's end
};

// Waits until DOSBox has ended or was ended; status is its exit status.
Ending watch_run(Watch& watch, int& status);

} // namespace dosbox

// Waiting for a DOSBox run: the window's close, the key script played into
// DOSBox headless, keys from the terminal without a window, and the limit.
#pragma once

#include <filesystem>
#include <string>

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
    // A kept DOSBox's run ends when WAIT.COM makes DONE in the run folder,
    // watched by inotify; done_seen once it has.
    std::string done_path;
    int done_fd = -1;
    bool done_seen = false;
};

enum class Ending {
    ended,   // DOSBox ended by itself
    closed,  // the window was closed
    limited, // headless, still running 10 s after the script's end
};

// Waits until DOSBox has ended or was ended, or (kept) the run is done;
// status is DOSBox's exit status (0 when it is done and waits).
Ending watch_run(Watch& watch, int& status);
// The run ends at DONE in folder.
void watch_for_done(Watch& watch, const std::filesystem::path& folder);
void stop_watching_for_done(Watch& watch);

} // namespace dosbox

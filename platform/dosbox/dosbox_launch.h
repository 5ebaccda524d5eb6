// Starting a planned DOSBox run on the session's screen and bringing its
// text screen back: the files of the run, where its picture shows and where
// its keys come from, and the fallback to a window of DOSBox's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dosbox/dosbox.h"
#include "platform/dosbox/dosbox_config.h"
#include "platform/dosbox/dosbox_keep.h"
#include "platform/dosbox/dosbox_screen.h"
#include "platform/dosbox/dosbox_watch.h"

namespace dosbox {

// Whether the run's DOSBox is kept for the session's next DOS program: with
// our library, headless or on the session's window, in a session whose
// first process can be watched. kept is the session's kept DOSBox that
// serves this run; kept_after says, once the run is over, that its DOSBox
// waits for the next.
struct Keeping {
    bool library = false; // DOSBox can take our library (looked at once a run)
    bool wanted = false;
    std::string fingerprint;
    std::optional<Kept> kept;
    int lifeline = -1; // for a new DOSBox's owner: the session's first process
    bool kept_after = false;
    bool not_resumed = false; // the kept DOSBox ended as it went on: run again afresh
};
Keeping choose_keeping(bool sound);
// The record of the DOSBox kept after the run.
Kept kept_record(const Plan& plan, const std::filesystem::path& work, const Keeping& keeping,
                 pid_t owner);

// The configuration, RUN.BAT, our before and after programs, BEFORE.DAT and
// the key bindings (and a kept DOSBox's loop), in the work folder.
bool write_run_files(const Plan& plan, const std::filesystem::path& work);
// Runs DOSBox on the work folder's configuration, or lets the kept one go
// on, and waits; false, with a line that says why, when it could not start
// or ended before the program did.
bool show_and_run(const std::filesystem::path& work, Plan& plan, const std::string& shown,
                  const std::vector<std::string>& args, int& status, Ending& ending,
                  Keeping& keeping);
// The after screen into our cells and, where the console is a terminal
// (headless included), its rows from start_row on to the terminal.
void bring_back_screen(const After& after, int start_row);
// The trace's words for the run: the program, its arguments, and whether
// DOSBox runs without our library (in a window of its own where there is a
// display): the fallback.
std::string traced_words(const std::string& shown, const std::vector<std::string>& args,
                         bool own_window);

} // namespace dosbox

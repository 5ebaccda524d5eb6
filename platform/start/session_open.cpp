// The session's start and end: the parts that need the DOS drives and the
// screen, around the session's own machine::state.
#include "platform/start/session_open.h"

#include <unistd.h>

#include <climits>

#include "platform/base/fault.h"
#include "platform/dos/start_place.h"
#include "platform/dosbox/dosbox_view.h"
#include "platform/link/screen_link.h"
#include "platform/session/machine.h"
#include "platform/session/session.h"

namespace start {

namespace {

bool join_or_start() {
    try {
        return machine::session_join_or_start();
    } catch (const fault::Fault&) {
        // Started again from the menu, where nobody reads the refusal: the
        // user is shown the window they already have.
        if (!machine::running_session().empty())
            screen_link::raise_window_of(machine::running_session());
        throw;
    }
}

} // namespace

void session_open() {
    if (!join_or_start()) return;
    // After the sweep of dead sessions: the views they left go back now.
    dosbox::sweep_views();
    char host_cwd[PATH_MAX];
    start_place::Place place =
        start_place::find(machine::config, ::getcwd(host_cwd, sizeof host_cwd) ? host_cwd : "");
    machine::state.current_drive = place.drive;
    machine::state.cwd[place.drive] = place.dir;
    machine::session_save();
    if (!machine::config.headless && !machine::config.terminal_console)
        screen_link::start_session_screen();
}

void session_close() {
    if (machine::session_first_process()) screen_link::end_session();
    machine::session_leave();
}

} // namespace start

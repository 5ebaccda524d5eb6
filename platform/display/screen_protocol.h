// How the programs of a session and the screen process speak: one stream
// socket in the session directory, one byte a message. Everything else
// (pixels, cells, keys) is in the shared memory (screen_shared.h).
#pragma once

#include <cstddef>

#include "platform/display/guest_picture.h"

namespace screen {

// The socket the screen listens on, in the session directory.
inline constexpr const char* socket_name = "screen.socket";
// The session lock file, held shared by the first process and the screen.
inline constexpr const char* lock_name = "lock";
// The shared memory file.
inline constexpr const char* memory_name = "screen";
// The guest picture of a DOS program's run in DOSBox (guest_picture.h).
inline constexpr const char* guest_picture_name = "guest";

// Program to screen.
inline constexpr char msg_drawn =
    GUEST_MSG_DRAWN; // the picture changed (sent once per unseen change)
// The guest library made room in its event ring for a writer that found it full.
inline constexpr char msg_room = GUEST_MSG_ROOM;
// A DOS program starts: read the desktop's keyboard layout as it is now into
// WindowState::desktop_layout, then count WindowState::layouts_read up.
inline constexpr char msg_read_layout = 'L';
// The first process has done its work (session screen: show the last text
// screen until a key, a click or 2 s, then close and exit; graphics-only
// window: write the place into the shared memory and exit at once).
inline constexpr char msg_end = 'E';

// A second start of the machine, from outside the session: bring the window
// to the front and give it the focus. The desktop's activation token, if
// the start was given one, follows, ended by a newline.
inline constexpr char msg_raise = 'A';
inline constexpr std::size_t longest_token = 255;

// Screen to program.
inline constexpr char msg_ready = 'R';  // first byte of every connection: the window is up
inline constexpr char msg_failed = 'F'; // no window (reason in WindowState::failure); then EOF
inline constexpr char msg_wake = 'K';   // keys arrived, or the window was closed, or 2 s after

// After the window is closed, the programs have this long to end by themselves.
inline constexpr long quit_grace_ms = 2000;
// The session screen shows the last text screen this long at the end.
inline constexpr long farewell_ms = 2000;

// The screen process's command line (the program starting it passes the
// listening socket as descriptor 3, already bound and listening):
//   roamer-screen --session DIR --watch PID [--graphics-only]
//                 [--scale N] [--aspect 4:3|square] [--fullscreen]
//                 [--place X,Y]
// --watch: the process whose end (a pidfd) ends the screen at once.
// --graphics-only: console = terminal; the window exists for one graphics
//   session and msg_end closes it.
inline constexpr int listen_descriptor = 3;

} // namespace screen

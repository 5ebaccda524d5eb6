// A program's line to the session's screen process: starting it, telling it
// that the picture changed, sleeping until it has keys, and the end.
#pragma once

#include <string>

namespace screen_link {

// The screen process's program: ROAMER_SCREEN, else the build's, else the
// installed one. What belongs with it lies beside it.
std::string screen_program();

// The session's first process, console = window: starts the session's
// screen and waits until its window is up. False when there is none (the
// console is then the terminal for the whole session).
bool start_session_screen();
// console = terminal: the window of one graphics session, at the place the
// session remembers; false when none opens (said on standard error unless
// say_why is false).
bool open_graphics_window(bool say_why = true);
// Why no window opened, on standard error.
void say_no_window();
// Closes that window; its place and full-screen state go into the state.
void close_graphics_window();

// The session has a window this process reads keys from and draws into
// (the session's screen, or an open graphics-only window).
bool has_window();
// The text console is the screen's text mode (console = window, a window up).
bool console_on_screen();

// The picture changed: wakes the screen, once per change it has not taken.
void notify_change();
// The descriptor that becomes readable when the screen has news (-1: none).
int wake_descriptor();
// Reads what the screen sent without blocking; false once it is gone.
bool drain();
// Sleeps until the screen sends something or goes away.
void wait_for_wake();
// The screen is gone: the programs act as if the window had been closed.
void mark_closed();

// The desktop's keyboard layout as XKB names it ("de"), as it is now: the
// screen is asked to read it again and answers within a second; "" when it
// knows none (or there is no screen).
std::string desktop_layout();

// A start refused because the session in session_dir runs: asks its screen
// to bring the window to the front and focus it, handing on the desktop's
// activation token (XDG_ACTIVATION_TOKEN). Nothing when it has no window.
void raise_window_of(const std::string& session_dir);

// The first process's end: the screen shows the last text screen, then
// closes; returns once it has.
void end_session();

} // namespace screen_link

// Opening and closing the session around a program of the machine.
#pragma once

namespace start {

// Joins the session named by ROAMER_SESSION, or starts a new one: its lock,
// the drive and DOS directory behind the host working directory, and, with
// console = window, its screen. Throws a Fault (message only) when the
// session cannot start.
void session_open();
// On the way out: the first process lets the screen show the last text
// screen, then removes the session; every other one saves its state.
void session_close();

} // namespace start

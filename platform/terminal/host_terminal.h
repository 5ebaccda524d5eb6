// Host programs on the screen: a pseudo-terminal of 80x25 whose output a
// terminal emulator (libvterm) turns into the text cells, and whose input
// is the machine's keys as a terminal sends them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/screen_shared.h"

namespace host_terminal {

// The emulator, seeded with cells and cursor so output goes on below them.
struct Relay;
std::unique_ptr<Relay, void (*)(Relay*)> make_relay(const screen::TextScreen& seed);
// The child's output bytes (UTF-8 and control sequences).
void feed(Relay& relay, std::string_view bytes);
// The emulator's screen as cells: Unicode as its code page 437 glyph ('?'
// where it has none), colours 0-15 by index (red and blue swapped into the
// PC's order), 16-255 and true colour to the nearest of the 16, the default
// colours as 0x07, bold as the bright bit, reverse video swapped.
void copy_cells(Relay& relay, screen::TextScreen& out);
// The bytes a terminal sends for a BIOS key pair (arrows, function keys,
// Home, End, PgUp, PgDn, Ins, Del through libvterm's keyboard; Ctrl+C as 3).
std::string key_bytes(Relay& relay, std::uint16_t bios_pair);
// What the emulator answered to the child's queries (cursor position,
// device attributes) since the last call: bytes for the child's input.
std::string take_replies(Relay& relay);

// What the child wrote, from what a terminal that writes NL as CR NL passed
// on: that CR taken out again. held carries a CR that ends one piece over
// to the next (pass "" with held set to flush it).
std::string written_bytes(std::string_view passed, bool& held);

// What the relaying program supplies while its child runs. Filled by
// run_on_terminal in programs/programs.cpp (the keyboard, the screen link and
// the shared cells); the tests fill their own in tests/host_terminal_test.cpp.
struct Hooks {
    // The descriptor that becomes readable when keys arrive or the window
    // changes (-1: none, headless); drain() empties it, false at its end.
    int wake_fd = -1;
    std::function<bool()> drain;
    std::function<int()> take_key;       // next BIOS pair of the buffer, -1 when empty
    std::function<bool()> window_closed; // the user closed the window
    std::function<bool()> overdue;       // closed long enough ago: end the child
    std::function<void(const screen::TextScreen&)> show; // the cells changed
    std::function<void(std::string_view)> echo;          // headless: output to stdout too
};

// Runs argv (argv[0] a host path) on a new pseudo-terminal of 80x25 with
// TERM=xterm in host directory cwd (empty: ours): standard input input_fd
// when >= 0, else the terminal (or /dev/null when no keys: wake_fd < 0);
// standard output output_fd when >= 0, else the terminal; standard error
// the terminal. Relays until the child ends; the suspend character is
// disabled; keys are taken only until the window closes. The exit status
// (128 + signal), or -1 when it could not start.
int run(const std::vector<std::string>& argv, const std::string& cwd, int input_fd, int output_fd,
        const screen::TextScreen& seed, const Hooks& hooks);

} // namespace host_terminal

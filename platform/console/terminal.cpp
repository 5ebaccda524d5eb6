// The terminal: raw mode while a program of the machine reads keys, put back
// for host programs and on every way out, and the cursor position report.
#include "platform/console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/terminal_internal.h"
#include "platform/link/keyboard.h"

namespace terminal {
namespace {

// Keys and cursor reports arrive mixed on standard input, so read_key and cursor_position share
// one Input, and bytes that one takes but can't use are kept for the other. Both switch to raw
// mode on demand through enter_raw. The saved settings here are meaningful only while raw_mode is
// set, and restore, the exit hook and the signal handler rely on that pairing.
struct termios cooked;                   // the settings to put back
// Set only after the raw settings have taken effect and cleared once the old ones are back, so
// restore can be called at any moment, even twice.
volatile std::sig_atomic_t raw_mode = 0; // read by the signal handler

// One byte from standard input within timeout_ms (-1: for ever); -1 when
// none came or at end of input.
int read_stdin(int timeout_ms) {
    struct pollfd ready = {0, POLLIN, 0};
    for (;;) {
        int n = ::poll(&ready, 1, timeout_ms);
        // A signal that interrupts the wait isn't the end of input; the wait starts again with the
        // full timeout.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        unsigned char byte;
        ssize_t got = ::read(0, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        // The byte is unsigned, so 0xFF comes back as 255 and can't be mistaken for the -1 of no
        // input. A read of 0 bytes, the end of input, does give -1.
        return got == 1 ? byte : -1;
    }
}

Input& keyboard_input() {
    static Input input(read_stdin);
    return input;
}

void restore_on_signal(int signal) {
    restore();
    // With the default action back, raising the signal again ends the process by that signal, so
    // its parent sees the true cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// "ESC [ row ; column R" from the input; other bytes are kept for the keys.
std::optional<Position> read_position_report(Input& input) {
    std::string kept;
    Position position;
    // Points at the number being read; the semicolon moves it on. "ESC [ 12;40 R" builds 1, then 1
    // * 10 + 2 = 12 in row, and 40 in column.
    int* field = &position.row;
    bool in_report = false;
    for (int byte; (byte = input.next(200)) >= 0;) {
        if (!in_report && byte == 27) {
            int next = input.next(escape_timeout_ms);
            if (next == '[') {
                in_report = true;
                position = {0, 0};
                field = &position.row;
                continue;
            }
            // Not a report but perhaps the Esc key or an Alt combination: both bytes are kept, in
            // order, so that it can still be decoded as a key.
            kept += static_cast<char>(byte);
            if (next >= 0) kept += static_cast<char>(next);
            continue;
        }
        if (!in_report)
            kept += static_cast<char>(byte);
        else if (byte >= '0' && byte <= '9')
            *field = *field * 10 + (byte - '0');
        else if (byte == ';')
            field = &position.column;
        else if (byte == 'R') {
            // Handed back only now that reading is over, in the order typed, for read_key to find.
            for (char c : kept) input.keep(static_cast<unsigned char>(c));
            return position;
        } else
            in_report = false;
    }
    // 200 ms without a byte ends the search; what was typed meanwhile still goes back.
    for (char c : kept) input.keep(static_cast<unsigned char>(c));
    return std::nullopt;
}

} // namespace

int Input::next(int timeout_ms) {
    // Kept bytes come before new ones and are returned without waiting, whatever the timeout.
    if (!pending_.empty()) {
        int byte = pending_.front();
        pending_.pop_front();
        return byte;
    }
    return read_(timeout_ms);
}

bool output_is_tty() {
    return ::isatty(1) == 1;
}
bool input_is_tty() {
    return ::isatty(0) == 1;
}

void enter_raw() {
    // Already raw must stop here: reading the settings again would overwrite the saved ones with
    // raw ones, and restore could no longer bring back the originals.
    if (raw_mode || !input_is_tty() || ::tcgetattr(0, &cooked) != 0) return;
    struct termios raw = cooked;
    // Keys arrive one by one, unechoed; Ctrl+C, Ctrl+S and Enter are keys.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    // Without ICRNL, Enter arrives as 13 rather than 10; without IXON, Ctrl+S no longer halts
    // output; without ISTRIP, the eighth bit survives.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(0, TCSANOW, &raw) == 0) raw_mode = 1;
}

void restore() {
    if (!raw_mode) return;
    ::tcsetattr(0, TCSANOW, &cooked);
    raw_mode = 0;
}

bool is_raw() {
    return raw_mode != 0;
}

void install_restore_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Exit hooks don't run when a signal kills the process, hence the handlers below as well.
    std::atexit(restore);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        struct sigaction action = {};
        action.sa_handler = restore_on_signal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

std::optional<machine::BiosKey> read_key(bool wait) {
    enter_raw();
    Input& input = keyboard_input();
    for (;;) {
        // Waits for ever or not at all; the terminal stays raw on return, ready for the next key.
        int first = input.next(wait ? -1 : 0);
        if (first < 0) return std::nullopt;
        if (auto key = decode_key(first, input, keyboard::caps_lock())) return key;
        // The bytes read made no key. A poll gives up unless more are pending, while a waiting
        // call reads on.
        if (!wait && !input.has_pending()) return std::nullopt;
    }
}

Size size() {
    struct winsize window = {};
    // Some terminals report 0 for an unknown size, which is treated like a failed call.
    if (!output_is_tty() || ::ioctl(1, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 ||
        window.ws_row == 0)
        return {};
    return {window.ws_col > 255 ? 255 : window.ws_col, window.ws_row > 255 ? 255 : window.ws_row};
}

std::optional<Position> cursor_position() {
    // The request leaves by standard output and the reply comes in by standard input, so both must
    // be the terminal.
    if (!output_is_tty() || !input_is_tty()) return std::nullopt;
    bool was_raw = is_raw();
    // Outside raw mode the reply would be echoed and held back until Enter.
    enter_raw();
    // The request bypasses stdio, so buffered text must go first, or the terminal would report
    // where the cursor was before it.
    std::fflush(stdout);
    static const char request[] = "\x1b[6n";
    if (::write(1, request, sizeof request - 1) < 0) return std::nullopt;
    auto position = read_position_report(keyboard_input());
    // Undoes raw mode only if this call entered it; a program reading keys keeps it.
    if (!was_raw) restore();
    if (position && (position->row < 1 || position->column < 1)) return std::nullopt;
    return position;
}

} // namespace terminal

// The keyboard calls of the machine. Keys come from the key script when
// headless, from the screen's window while there is one, and from the
// terminal otherwise; all of them pass through the type-ahead buffer.
#include <time.h>

#include "platform/console/terminal.h"
#include "platform/dos_calls.h"
#include "platform/headless/headless.h"
#include "platform/link/keyboard.h"
#include "platform/link/screen_link.h"
#include "platform/session/clock.h"

namespace {

using machine::config;

enum class Source { script, window, terminal };

constexpr int end_of_input = -1;

Source key_source() {
    if (config.headless) return Source::script;
    if (screen_link::has_window()) return Source::window;
    return Source::terminal;
}

// One look at the window's buffer; wait sleeps until the screen has news.
void poll_window(bool wait) {
    if (!screen_link::drain()) screen_link::mark_closed();
    if (keyboard::window_closed()) {
        keyboard::end_if_overdue();
        keyboard::give_quit_key();
        return;
    }
    if (!wait || !keyboard::buffer_empty()) return;
    screen_link::wait_for_wake();
    poll_window(false);
}

void poll_terminal(bool wait) {
    if (auto key = terminal::read_key(wait)) {
        keyboard::push(*key);
    } else if (wait) {
        // Input has ended: a polling loop must not spin on it.
        timespec nap{0, 50 * 1000 * 1000};
        nanosleep(&nap, nullptr);
    }
}

void poll_source(Source source, bool wait) {
    switch (source) {
    case Source::script: headless::poll(wait); break;
    case Source::window: poll_window(wait); break;
    case Source::terminal: poll_terminal(wait); break;
    }
}

// Blocks until a key is in the buffer; false at the end of terminal input.
bool wait_for_key(Source source) {
    while (keyboard::buffer_empty()) {
        if (source != Source::terminal) {
            poll_source(source, true);
        } else if (auto key = terminal::read_key(true)) {
            keyboard::push(*key);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

namespace dos {

// A poll with nothing drawn and no delay since the last one belongs to a
// polling loop, which may sleep until a key comes: this is what keeps the
// browser's main loop from spinning. The drawing calls and the delays mark
// activity (machine::note_activity); a poll after them returns at once.
int kbhit() {
    Source source = key_source();
    bool in_polling_loop = !machine::take_activity();
    if (keyboard::buffer_empty()) poll_source(source, in_polling_loop);
    return keyboard::buffer_empty() ? 0 : 1;
}

int getch() {
    machine::take_activity();
    Source source = key_source();
    if (keyboard::buffer_empty()) poll_source(source, false);
    if (!wait_for_key(source)) return end_of_input;
    return keyboard::take_byte();
}

int bdos(int function, unsigned, unsigned) {
    if (function == 0x0C) keyboard::flush();
    return 0;
}

void poke(unsigned segment, unsigned offset, int value) {
    constexpr unsigned bios_data = 0x40, keyboard_flags = 0x17;
    constexpr int caps_lock_bit = 0x40;
    if (segment == bios_data && offset == keyboard_flags)
        keyboard::set_caps_lock((value & caps_lock_bit) != 0);
}

} // namespace dos

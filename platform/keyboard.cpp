// The type-ahead buffer and the keyboard calls of the machine. Keys come
// from the key script when headless, from the window while graphics are on,
// and from the terminal otherwise.
#include "platform/keyboard.h"

#include <chrono>
#include <thread>

#include "platform/dos_calls.h"
#include "platform/gfx.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

using machine::config;
using machine::state;

enum class Source { script, window, terminal };

// Set by every poll, cleared by drawing and delays: a poll that follows
// another one directly belongs to a polling loop and may sleep.
bool polled_since_activity = false;

// The terminal has no event to wait on once its bytes are read: a polling
// loop sleeps this long between looks instead.
constexpr auto terminal_nap = std::chrono::milliseconds(5);

constexpr int end_of_input = -1;

Source key_source() {
    if (config.headless) return Source::script;
    if (gfx::graphics_on()) return Source::window;
    return Source::terminal;
}

void poll_terminal(bool wait) {
    if (auto key = terminal::read_key(false)) {
        keyboard::push(*key);
    } else if (wait) {
        std::this_thread::sleep_for(terminal_nap);
    }
}

// One look at the source; wait lets it block a few ms for the next key.
void poll_source(Source source, bool wait) {
    switch (source) {
    case Source::script: headless::poll(wait); break;
    case Source::window: video::pump(wait); break;
    case Source::terminal: poll_terminal(wait); break;
    }
}

// Blocks until a key is in the buffer; false at the end of terminal input.
bool wait_for_key(Source source) {
    if (source == Source::window) video::flush();
    while (state.typeahead.empty()) {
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

int take_key() {
    machine::BiosKey key = state.typeahead.front();
    state.typeahead.erase(state.typeahead.begin());
    int ascii = key & 0xFF;
    if (ascii == 0) state.pending_scan = key >> 8;
    return ascii;
}

} // namespace

namespace keyboard {

void push(machine::BiosKey key) {
    if (state.typeahead.size() < buffer_size) state.typeahead.push_back(key);
}

bool buffer_empty() {
    return state.typeahead.empty() && state.pending_scan < 0;
}

void note_activity() {
    polled_since_activity = false;
}

} // namespace keyboard

namespace dos {

int kbhit() {
    Source source = key_source();
    bool empty = keyboard::buffer_empty();
    // The window is pumped even with a key waiting, so drawing reaches it.
    if (empty || source == Source::window) poll_source(source, empty && polled_since_activity);
    polled_since_activity = true;
    return keyboard::buffer_empty() ? 0 : 1;
}

int getch() {
    polled_since_activity = true;
    if (state.pending_scan >= 0) {
        int scan = state.pending_scan;
        state.pending_scan = -1;
        return scan;
    }
    Source source = key_source();
    if (state.typeahead.empty() || source == Source::window) poll_source(source, false);
    if (!wait_for_key(source)) return end_of_input;
    return take_key();
}

int bdos(int function, unsigned, unsigned) {
    if (function == 0x0C) {
        state.typeahead.clear();
        state.pending_scan = -1;
    }
    return 0;
}

void poke(unsigned segment, unsigned offset, int value) {
    constexpr unsigned bios_data = 0x40, keyboard_flags = 0x17;
    constexpr int caps_lock_bit = 0x40;
    if (segment == bios_data && offset == keyboard_flags)
        state.caps_lock = (value & caps_lock_bit) != 0;
}

} // namespace dos

// The type-ahead buffer and the keyboard calls of the machine. Keys come
// from the key script when headless, from the screen's window while there is
// one, and from the terminal otherwise.
#include "platform/link/keyboard.h"

#include "platform/console/terminal.h"
#include "platform/display/screen_protocol.h"
#include "platform/display/screen_shared.h"
#include "platform/dos_calls.h"
#include "platform/headless/headless.h"
#include "platform/link/screen_link.h"

namespace {

using machine::config;

enum class Source { script, window, terminal };

// Set by every poll, cleared by drawing and delays: a poll that follows
// another one directly belongs to a polling loop and may sleep.
bool polled_since_activity = false;

constexpr int end_of_input = -1;

// Esc asks to quit, y confirms: every screen of the program ends that way.
constexpr machine::BiosKey quit_keys[] = {27 | 1 << 8, 'y' | 21 << 8};

screen::Shared& memory() {
    return screen::shared();
}

Source key_source() {
    if (config.headless) return Source::script;
    if (screen_link::has_window()) return Source::window;
    return Source::terminal;
}

// After the window is closed every key read is the next quit key.
void give_quit_key() {
    screen::Locked locked(memory());
    screen::Keys& keys = memory().keys;
    if (keys.count > 0 || keys.pending_scan >= 0) return;
    keys.keys[keys.count++] = quit_keys[memory().window.quit_keys_given++ % 2];
}

// One look at the window's buffer; wait sleeps until the screen has news.
void poll_window(bool wait) {
    if (!screen_link::drain()) screen_link::mark_closed();
    if (keyboard::window_closed()) {
        keyboard::end_if_overdue();
        give_quit_key();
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

// The buffer is a queue: the oldest key leaves, the rest move up.
machine::BiosKey pop_oldest(screen::Keys& keys) {
    machine::BiosKey key = keys.keys[0];
    --keys.count;
    for (std::size_t i = 0; i < keys.count; ++i) keys.keys[i] = keys.keys[i + 1];
    return key;
}

// The next byte: a pending scan byte, else the oldest key's ascii byte
// (0 for an extended key, whose scan byte comes next).
int take_byte() {
    screen::Locked locked(memory());
    screen::Keys& keys = memory().keys;
    if (keys.pending_scan >= 0) {
        int scan = keys.pending_scan;
        keys.pending_scan = -1;
        return scan;
    }
    machine::BiosKey key = pop_oldest(keys);
    int ascii = key & 0xFF;
    if (ascii == 0) keys.pending_scan = static_cast<std::int16_t>(key >> 8);
    return ascii;
}

} // namespace

namespace keyboard {

void push(machine::BiosKey key) {
    screen::Locked locked(memory());
    screen::Keys& keys = memory().keys;
    if (keys.count < buffer_size) keys.keys[keys.count++] = key;
}

bool buffer_empty() {
    const screen::Keys& keys = memory().keys;
    return keys.count == 0 && keys.pending_scan < 0;
}

std::optional<machine::BiosKey> take() {
    screen::Locked locked(memory());
    screen::Keys& keys = memory().keys;
    if (keys.count == 0) return std::nullopt;
    return pop_oldest(keys);
}

void flush() {
    screen::Locked locked(memory());
    memory().keys.count = 0;
    memory().keys.pending_scan = -1;
}

bool caps_lock() {
    return memory().keys.caps_lock;
}

void set_caps_lock(bool on) {
    screen::Locked locked(memory());
    memory().keys.caps_lock = on;
}

void note_activity() {
    polled_since_activity = false;
}

bool window_closed() {
    return memory().window.closed;
}

bool quit_overdue() {
    const screen::WindowState& window = memory().window;
    return window.closed && screen::monotonic_ms() - window.closed_at_ms >= screen::quit_grace_ms;
}

void end_if_overdue() {
    if (quit_overdue()) dos::exit(0);
}

} // namespace keyboard

namespace dos {

int kbhit() {
    Source source = key_source();
    if (keyboard::buffer_empty()) poll_source(source, polled_since_activity);
    polled_since_activity = true;
    return keyboard::buffer_empty() ? 0 : 1;
}

int getch() {
    polled_since_activity = true;
    Source source = key_source();
    if (keyboard::buffer_empty()) poll_source(source, false);
    if (!wait_for_key(source)) return end_of_input;
    return take_byte();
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

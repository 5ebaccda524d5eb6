// The type-ahead buffer, in the session's shared memory: what every program
// of the session reads keys from, whoever typed them.
#include "platform/link/keyboard.h"

#include "platform/display/screen_protocol.h"
#include "platform/display/screen_shared.h"
#include "platform/dos_calls.h"

namespace {

// Esc asks to quit, y confirms: every screen of the program ends that way.
constexpr machine::BiosKey quit_keys[] = {27 | 1 << 8, 'y' | 21 << 8};

screen::Shared& memory() {
    return screen::shared();
}

// The buffer is a queue: the oldest key leaves, the rest move up.
machine::BiosKey pop_oldest(screen::Keys& keys) {
    machine::BiosKey key = keys.keys[0];
    --keys.count;
    for (std::size_t i = 0; i < keys.count; ++i) keys.keys[i] = keys.keys[i + 1];
    return key;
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

bool window_closed() {
    return memory().window.closed;
}

void give_quit_key() {
    screen::Locked locked(memory());
    screen::Keys& keys = memory().keys;
    if (keys.count > 0 || keys.pending_scan >= 0) return;
    keys.keys[keys.count++] = quit_keys[memory().window.quit_keys_given++ % 2];
}

bool quit_overdue() {
    const screen::WindowState& window = memory().window;
    return window.closed && screen::monotonic_ms() - window.closed_at_ms >= screen::quit_grace_ms;
}

void end_if_overdue() {
    if (quit_overdue()) dos::exit(0);
}

} // namespace keyboard

// The type-ahead buffer, in the session's shared memory: what every program
// of the session reads keys from, whoever typed them.
#include "platform/link/keyboard.h"

#include "platform/display/screen_protocol.h"
#include "platform/display/screen_shared.h"
#include "platform/display/typeahead.h"
#include "platform/dos_calls.h"

namespace {

// Esc asks to quit, y confirms: every screen of the program ends that way.
constexpr machine::BiosKey quit_keys[] = {27 | 1 << 8, 'y' | 21 << 8};

screen::Shared& memory() {
    return screen::shared();
}

} // namespace

namespace keyboard {

void push(machine::BiosKey key) {
    screen::Locked locked(memory());
    typeahead::push(memory().keys, key);
}

bool buffer_empty() {
    return typeahead::empty(memory().keys);
}

std::optional<machine::BiosKey> take() {
    screen::Locked locked(memory());
    return typeahead::take(memory().keys);
}

int take_byte() {
    screen::Locked locked(memory());
    return typeahead::take_byte(memory().keys);
}

void flush() {
    screen::Locked locked(memory());
    typeahead::clear(memory().keys);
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
    if (!typeahead::empty(memory().keys)) return;
    typeahead::push(memory().keys, quit_keys[memory().window.quit_keys_given++ % 2]);
}

bool quit_overdue() {
    const screen::WindowState& window = memory().window;
    return window.closed && screen::monotonic_ms() - window.closed_at_ms >= screen::quit_grace_ms;
}

void end_if_overdue() {
    if (quit_overdue()) dos::exit(0);
}

} // namespace keyboard

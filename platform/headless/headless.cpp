// The headless machine's keyboard: the key script, typed as a patient user
// types, one due item at a time into an empty type-ahead buffer. The script
// position lives in the session state, so a chain of processes shares it.
#include "platform/headless/headless.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/base/fault.h"
#include "platform/dos_calls.h"
#include "platform/keys/keymap.h"
#include "platform/keys/keyscript.h"
#include "platform/link/keyboard.h"
#include "platform/session/clock.h"
#include "platform/session/machine.h"

namespace headless {

namespace {

using machine::config;
using machine::state;

std::vector<keyscript::Item> script;

std::int64_t due_time(const keyscript::Item& item) {
    return state.last_done_ms + (item.wait_ms > 0 ? item.wait_ms : 0);
}

void run_snap(const keyscript::Item& item) {
    try {
        snap(config.snapdir + "/" + item.argument);
    } catch (const fault::Fault& fault) {
        fault::stop({config.keys, item.line, fault.message});
    }
}

void run_item(const keyscript::Item& item) {
    int drive = item.argument.empty() ? 0 : item.argument[0] - 'A';
    switch (item.kind) {
    case keyscript::Kind::key:
    case keyscript::Kind::typeahead:
        for (const keymap::Key& key : item.keys)
            keyboard::push(keymap::bios_pair(key, keyboard::caps_lock()));
        break;
    case keyscript::Kind::snap: run_snap(item); break;
    case keyscript::Kind::eject: state.not_ready[drive] = true; break;
    case keyscript::Kind::insert: state.not_ready[drive] = false; break;
    case keyscript::Kind::capslock: keyboard::set_caps_lock(!keyboard::caps_lock()); break;
    }
}

[[noreturn]] void end_of_script() {
    state.script_ended = true;
    std::cerr << "key script ended" << std::endl;
    dos::exit(3);
}

} // namespace

const keyscript::Item* next_item() {
    if (state.script_pos < script.size()) return &script[state.script_pos];
    state.script_ended = true;
    return nullptr;
}

void item_done() {
    state.last_done_ms = state.clock_ms;
    ++state.script_pos;
}

void load_script() {
    if (!config.headless) return;
    std::ifstream in(config.keys, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw fault::Fault{config.keys, 0, "cannot read the key script"};
    try {
        script = keyscript::parse(text.str());
    } catch (fault::Fault& fault) {
        fault.file = config.keys;
        throw;
    }
}

void poll(bool waiting) {
    // Nothing enters a buffer that still holds a key, and a directive waits
    // for the keys before it to be read.
    while (keyboard::buffer_empty()) {
        if (state.script_pos >= script.size()) end_of_script();
        const keyscript::Item& item = script[state.script_pos];
        std::int64_t due = due_time(item);
        if (due > state.clock_ms) {
            if (!waiting) return;
            machine::clock_advance_to(due);
        }
        run_item(item);
        state.last_done_ms = state.clock_ms;
        ++state.script_pos;
    }
}

} // namespace headless

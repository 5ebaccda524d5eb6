/*
 * Keeps the keys oldest first from index 0 and hands them out whole or byte by byte, pending_scan
 * carrying an extended key's second byte between calls.
 */
#include "platform/display/typeahead.h"

namespace typeahead {

bool push(screen::Keys& keys, std::uint16_t pair) {
    if (keys.count >= screen::typeahead_size) return false;
    keys.keys[keys.count++] = pair;
    return true;
}

// The buffer is a queue: the oldest key leaves, the rest move up.
std::optional<std::uint16_t> take(screen::Keys& keys) {
    if (keys.count == 0) return std::nullopt;
    std::uint16_t pair = keys.keys[0];
    --keys.count;
    // count is already lowered, so a full buffer of 15 reads up to index 14 and no further.
    for (std::size_t i = 0; i < keys.count; ++i) keys.keys[i] = keys.keys[i + 1];
    return pair;
}

int take_byte(screen::Keys& keys) {
    if (keys.pending_scan >= 0) {
        int scan = keys.pending_scan;
        keys.pending_scan = -1;
        return scan;
    }
    std::uint16_t pair = take(keys).value_or(0);
    int ascii = pair & 0xFF;
    // Pair 0x4800 returns 0 now and 0x48 on the next call.
    if (ascii == 0) keys.pending_scan = static_cast<std::int16_t>(pair >> 8);
    return ascii;
}

bool empty(const screen::Keys& keys) {
    return keys.count == 0 && keys.pending_scan < 0;
}

void clear(screen::Keys& keys) {
    keys.count = 0;
    // Not 0, which would count as a pending byte: initialise needs this after its memset.
    keys.pending_scan = -1;
}

} // namespace typeahead

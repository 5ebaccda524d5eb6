// The terminal's parts that the console and the key decoder share.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "platform/session/machine.h"

namespace terminal {

struct Size {
    int columns = 80;
    int rows = 25;
};
// The output terminal's size; 80x25 when output is not a terminal.
Size size();

struct Position {
    int column = 1, row = 1;
};
// The cursor as the terminal reports it; nothing when it does not answer
// in time or is no terminal.
std::optional<Position> cursor_position();

// Bytes typed at the terminal, with room to put back what was read ahead.
class Input {
  public:
    // read(timeout_ms) gives one byte, or -1 when none came in time (-1:
    // wait for ever) or at end of input.
    explicit Input(std::function<int(int)> read) : read_(std::move(read)) {}
    int next(int timeout_ms);
    void unget(int byte) { pending_.push_front(static_cast<unsigned char>(byte)); }
    void keep(int byte) { pending_.push_back(static_cast<unsigned char>(byte)); }
    bool has_pending() const { return !pending_.empty(); }

  private:
    std::function<int(int)> read_;
    std::deque<unsigned char> pending_;
};

// How long the rest of an escape sequence may take to arrive.
inline constexpr int escape_timeout_ms = 80;

// One key starting with byte first; nothing for a byte or sequence that
// gives no BIOS key (the bytes are consumed).
std::optional<machine::BiosKey> decode_key(int first, Input& input, bool caps_lock);

} // namespace terminal

// The machine's file handles: small numbers of its own, never host fds.
// 0..4 are the standard devices; files get 5 and up.
#pragma once

namespace handles {

inline constexpr int first_file = 5;

struct Handle {
    int fd = -1;    // the host descriptor behind it
    int drive = -1; // 0 = A:, checked for readiness on every access
    bool readable = false;
    bool writable = false;
    bool text = false;       // CR LF on write; CR dropped and byte 26 ending the file on read
    bool text_ended = false; // a byte 26 was read: every later read gives end of file
};

// Gives the handle a number not in use, preferring one not given out
// lately (so a stale close of an old number cannot hit a newer file);
// -1 when every number is taken.
int add(const Handle& handle);
Handle* find(int number); // null when the number is not open
void remove(int number);

} // namespace handles

// What the host terminal's files share: the emulator record and the
// pseudo-terminal with its child.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace host_terminal {

struct Relay {
    VTerm* terminal = nullptr;
    VTermScreen* screen = nullptr;
    std::string sent; // bytes the terminal sends back: keys, replies to queries
    std::unordered_map<std::uint32_t, std::uint8_t> glyphs; // code point -> code page 437
    // Where the output stands in an escape sequence, across pieces: 0 in
    // text, 1 after ESC, 2 + the separators seen in a control sequence.
    int sequence = 0;
    // Only plain text has come from the child (see feed): the terminal still
    // scrolls the whole screen and a line feed does nothing but move down.
    bool plain_so_far = true;
};

// One pseudo-terminal; the parent keeps the slave open too, so reading the
// master never meets a hang-up while the child's last output is read.
class Pty {
  public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool ok() const { return master >= 0 && slave >= 0; }
    // Output post-processing as the child left it: NL written as CR NL.
    bool adds_returns() const;

    int master = -1; // non-blocking
    int slave = -1;
    std::string slave_path;
};

// Starts argv in a session of its own with the pty's slave as its
// controlling terminal; -1 when it could not start.
pid_t start_child(const std::vector<std::string>& argv, const std::string& cwd, int input_fd,
                  int output_fd, bool keys, const Pty& pty);

} // namespace host_terminal

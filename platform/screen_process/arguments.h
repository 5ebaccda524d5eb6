// The screen process's command line (see screen_protocol.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace screen_process {

enum class Aspect { four_three, square };

struct Arguments {
    std::string session_dir; // --session
    int watch_pid = -1;      // --watch
    bool graphics_only = false;
    int scale = 0; // 0: the largest that fits
    Aspect aspect = Aspect::four_three;
    bool fullscreen = false;
    bool placed = false; // --place given
    int x = 0, y = 0;
};

// Nothing (with a reason in error) for a line the protocol does not allow.
std::optional<Arguments> parse_arguments(const std::vector<std::string>& words, std::string& error);

} // namespace screen_process

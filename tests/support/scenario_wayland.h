// A Wayland desktop with no X server for scenario tests: weston's headless
// backend in a runtime folder of its own, with the test module that gives it
// a seat to type into and a way to read its screen.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace wayland {

// The first of weston and its headless backend that is missing, or "".
std::string missing();

struct Options {
    std::string keymap_layout = "us"; // weston.ini's [keyboard] keymap_layout
    bool seat = true;                 // load the test module (without it: no seat)
    bool log_protocol = false;        // every request of its clients in its log
};

// weston on a 1024x768 headless output, its kiosk shell showing a window
// full screen; stopped with this object.
class Compositor {
  public:
    explicit Compositor(const Options& options = {});
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    bool running() const { return pid_ > 0 && !socket_.empty(); }
    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR, for a program to show here.
    std::vector<std::string> variables() const;

    // A key at its Linux input code (KEY_A is 30), pressed then released.
    void key(int code) const;
    void key_down(int code, bool down) const;
    // The output's pixels now; width 0 when none came.
    scenario::Snap snap() const;
    // What weston wrote on its log.
    std::string log() const;

  private:
    void command(const std::string& line) const;
    std::filesystem::path dir_;
    std::string socket_;
    pid_t pid_ = -1;
    int commands_ = -1;
};

// The width x height picture shown letterboxed on screen, read back: each
// of its pixels from the first screen pixel that nearest scaling drew from it.
scenario::Snap picture_of(const scenario::Snap& screen, int width, int height);

// Waits for the output to show picture letterboxed; the last count of
// pixels that differ (-1 for no snap).
long letterboxed_within(const Compositor& compositor, const scenario::Snap& picture,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace wayland

// Real windows for scenario tests: a virtual X server, a program of the
// build in a window of it, its pixels against a headless snap, and the
// close request a window manager sends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace desktop {

// The first of Xvfb, xdotool, import and the tools also named that is not
// installed, or "".
std::string missing_tool(const std::vector<std::string>& also = {});

// What a command of the test prints; its words are the test's own.
std::string output_of(const std::string& command);

// The exit code, or nothing when the process has not ended in time.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit);

// Xvfb on a display number it picks itself, its screen of the size given
// ("1024x768x24"); stopped with this object.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::string& screen = "1024x768x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; } // ":N", "" when it did not start

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// openbox on a display, from when it manages windows until this object ends.
class WindowManager {
  public:
    explicit WindowManager(const VirtualDisplay& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool managing() const { return managing_; }

  private:
    pid_t pid_ = -1;
    bool managing_ = false;
};
// A plain window of a client of its own, mapped: something else to give the
// focus to. Gone with this object.
class PlainWindow {
  public:
    explicit PlainWindow(const VirtualDisplay& display);
    ~PlainWindow();
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    unsigned long id() const { return id_; } // 0 when it could not be made

  private:
    void* connection_ = nullptr;
    unsigned long id_ = 0;
};
// Watches the windows on the display's root (a window manager's frames) from
// its making on: the widest any of them was while mapped, read when asked.
class MappedWidths {
  public:
    explicit MappedWidths(const VirtualDisplay& display);
    ~MappedWidths();
    MappedWidths(const MappedWidths&) = delete;
    MappedWidths& operator=(const MappedWidths&) = delete;
    bool watching() const { return connection_ != nullptr; }
    int widest(); // takes in what happened until now

  private:
    void* connection_ = nullptr;
    std::map<unsigned long, int> width_;
    std::set<unsigned long> mapped_;
    int widest_ = 0;
};

// The window the window manager names active (_NET_ACTIVE_WINDOW), or 0.
unsigned long active_window(const VirtualDisplay& display);

// Locks the keyboard to XKB group group (0 the first), as a toggle key does;
// true once the server reports it in force.
bool lock_keyboard_group(const VirtualDisplay& display, unsigned group);

// Whether a window manager announces itself on the display's root window.
bool window_manager_running(const VirtualDisplay& display);

// Runs a program of the build's ROAMER directory in a window of display,
// on the machine file machine_file, in host_cwd; its pid.
pid_t start_in_window(const VirtualDisplay& display, const std::filesystem::path& machine_file,
                      const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& host_cwd);
// The same with the display named by the variables given ("DISPLAY=:1", or
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR) in place of the test's own.
pid_t start_on_display(const std::vector<std::string>& display_variables,
                       const std::filesystem::path& machine_file, const std::string& program,
                       const std::vector<std::string>& args, const std::filesystem::path& host_cwd);
// What the last program started so wrote on its standard output and error.
std::string started_output();
// Kills the program if it still runs.
void stop(pid_t pid);

// The session's window, or 0 (with a test failure) when none shows while
// the program pid runs.
unsigned long find_window(const VirtualDisplay& display, pid_t pid);
// Window pixels whose colour is not the snap's; -1 when the grab failed.
long mismatches(const VirtualDisplay& display, unsigned long window, const scenario::Snap& snap);
// Waits for the window to show the snap; the last count of mismatches.
long shown_within(const VirtualDisplay& display, unsigned long window, const scenario::Snap& snap,
                  std::chrono::milliseconds limit = std::chrono::seconds(30));
// Pixels of a grab that differ from the picture letterboxed in it (the
// picture scaled to fit at its own shape, black bars); -1 for no grab.
long letterbox_mismatches(const scenario::Snap& grabbed, const scenario::Snap& picture);
// Waits for the window ("root" for the screen) to show the picture so.
long letterboxed_within(const VirtualDisplay& display, const std::string& window,
                        const scenario::Snap& picture,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));
// xdotool key names ("Down F5 Next"), typed into the focused window.
void type_keys(const VirtualDisplay& display, unsigned long window, const std::string& keys);
std::string geometry(const VirtualDisplay& display, unsigned long window);
// What xdotool prints for the arguments given, on the display.
std::string xdotool(const VirtualDisplay& display, const std::string& arguments);
// Every window titled ROAMER, one id a line.
std::string roamer_windows(const VirtualDisplay& display);

// The first visible window whose name matches, asked again until it shows
// or the time is up (""): a single `search --sync` ends at the first X
// error, and windows come and go while an SDL program sets its mode.
std::string wait_window_named(const VirtualDisplay& display, const std::string& pattern,
                              std::chrono::milliseconds limit = std::chrono::seconds(30));
// The process that owns the window (its _NET_WM_PID), or -1.
pid_t window_pid(const VirtualDisplay& display, unsigned long window);
// The window's pixels (or the whole screen's, for "root") as a snap whose
// palette is the colours seen; width 0 when the grab failed.
scenario::Snap grab(const VirtualDisplay& display, const std::string& window);
// A binary PPM (P6, 255) as a snap whose palette is the colours seen; width
// 0 when it is none, or has more than 256 colours.
scenario::Snap snap_of_ppm(const std::string& ppm);
// What a window manager sends when the user clicks the close button.
bool ask_window_to_close(const VirtualDisplay& display, unsigned long window);

} // namespace desktop

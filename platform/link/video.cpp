// Switching the machine's screen between text and graphics mode.
#include "platform/link/video.h"

#include "platform/display/screen_shared.h"
#include "platform/display/text_cells.h"
#include "platform/gfx.h"
#include "platform/link/screen_link.h"
#include "platform/session/machine.h"

namespace video {
namespace {

using machine::config;

// Switches the shared screen between modes: open makes sure of a window unless headless, then sets
// graphics mode, while close clears the text, sets text mode and gives up a window opened for
// graphics alone.
bool window_for_graphics() {
    if (config.headless) return true;
    if (config.terminal_console) return screen_link::open_graphics_window();
    if (screen_link::console_on_screen()) return true;
    screen_link::say_no_window();
    return false;
}

void set_mode(screen::Mode mode) {
    // Stored before the notice, so that the woken screen finds the new mode.
    screen::shared().mode = mode;
    screen_link::notify_change();
}

} // namespace

int open() {
    if (!window_for_graphics()) return gfx::grNotDetected;
    set_mode(screen::Mode::graphics);
    return gfx::grOk;
}

void close() {
    constexpr std::uint8_t plain = 0x07;
    text_cells::clear(screen::shared().text, plain);
    set_mode(screen::Mode::text);
    if (config.terminal_console) screen_link::close_graphics_window();
}

} // namespace video

// Whether the Wayland compositor has a seat: SDL 2.26 crashes in SDL_Init
// on a compositor without one, so the screen asks first.
#pragma once

#include <optional>

namespace screen_process {

// True when the compositor the environment names (WAYLAND_DISPLAY, else
// wayland-0) announces a wl_seat, false when it announces none; nothing when
// no compositor answers.
std::optional<bool> wayland_has_seat();

} // namespace screen_process

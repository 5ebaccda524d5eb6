/*
 * Asks the compositor, over a short-lived connection of its own, whether it announces a seat; the
 * registry callback reports through a flag on the caller's stack.
 */
#include "platform/screen_process/wayland_seat.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace screen_process {

namespace {

void on_global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

// libwayland aborts on an event whose listener slot is null, so removals need a handler too.
void on_global_gone(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener listener{on_global, on_global_gone};

} // namespace

std::optional<bool> wayland_has_seat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return std::nullopt;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    std::optional<bool> found;
    // One round trip: the compositor has announced its globals by its end.
    if (registry && wl_registry_add_listener(registry, &listener, &seat) == 0 &&
        wl_display_roundtrip(display) >= 0)
        found = seat;
    // The registry belongs to the connection, so it is destroyed before the disconnect.
    if (registry) wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return found;
}

} // namespace screen_process

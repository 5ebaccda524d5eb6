// The SDL window behind the graphics screen: opened by initgraph at the
// place and in the full-screen state the session remembers, closed by
// closegraph, which remembers them again.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/gfx.h"
#include "platform/machine.h"
#include "platform/video_backends.h"
#include "platform/window_internal.h"

namespace window {

Window current;

namespace {

using machine::config;
using machine::state;

// SDL's offscreen and dummy drivers make a window nobody can see.
constexpr std::string_view real_drivers[] = {"x11", "wayland", "kmsdrm"};

bool is_real_driver(const char* name) {
    if (!name) return false;
    for (std::string_view real : real_drivers)
        if (real == name) return true;
    return false;
}

int logical_height() {
    return config.square ? gfx::screen_height : 480;
}

// The largest whole scale at which the window fits the display's usable area.
int auto_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int scale = std::min(usable.w / gfx::screen_width, usable.h / logical_height());
    return scale < 1 ? 1 : scale;
}

bool starts_fullscreen() {
    return state.window_placed ? state.window_fullscreen : config.fullscreen;
}

bool create_window() {
    int scale = config.scale > 0 ? config.scale : auto_scale();
    int x = state.window_placed ? state.window_x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = state.window_placed ? state.window_y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    Uint32 flags = SDL_WINDOW_SHOWN | (starts_fullscreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    current.window = SDL_CreateWindow("ROAMER", x, y, gfx::screen_width * scale,
                                      logical_height() * scale, flags);
    if (!current.window) return false;
    current.renderer = SDL_CreateRenderer(current.window, -1, SDL_RENDERER_SOFTWARE);
    if (!current.renderer) return false;
    SDL_RenderSetLogicalSize(current.renderer, gfx::screen_width, logical_height());
    current.texture =
        SDL_CreateTexture(current.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          gfx::screen_width, gfx::screen_height);
    return current.texture != nullptr;
}

std::uint64_t display_frame_ms() {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(current.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
        return 16;
    return static_cast<std::uint64_t>(1000 / mode.refresh_rate);
}

void destroy_window() {
    if (current.texture) SDL_DestroyTexture(current.texture);
    if (current.renderer) SDL_DestroyRenderer(current.renderer);
    if (current.window) SDL_DestroyWindow(current.window);
    current = Window{};
}

} // namespace

void remember_place() {
    bool fullscreen = (SDL_GetWindowFlags(current.window) & SDL_WINDOW_FULLSCREEN) != 0;
    // A full-screen window's place is the display's; the windowed one is kept.
    if (!fullscreen) {
        SDL_GetWindowPosition(current.window, &state.window_x, &state.window_y);
        state.window_placed = true;
    }
    if (state.window_placed) state.window_fullscreen = fullscreen;
}

} // namespace window

namespace video {

using window::current;

int window_open() {
    if (current.window) return gfx::grOk;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No window: %s\n", SDL_GetError());
        return gfx::grNotDetected;
    }
    if (!window::is_real_driver(SDL_GetCurrentVideoDriver()) || !window::create_window()) {
        std::fprintf(stderr, "No window on the %s video driver: %s\n", SDL_GetCurrentVideoDriver(),
                     SDL_GetError());
        window::destroy_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return gfx::grNotDetected;
    }
    current.frame_ms = window::display_frame_ms();
    SDL_RaiseWindow(current.window);
    window::present();
    return gfx::grOk;
}

void window_close() {
    if (!current.window) return;
    // A window the user closed was remembered then, before it was hidden.
    if (!current.closed) window::remember_place();
    window::destroy_window();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace video

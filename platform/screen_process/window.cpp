#include "platform/screen_process/window.h"
#include "platform/screen_process/window_manager.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/screen_process/wayland_seat.h"

namespace screen_process {

namespace {

// The desktop entry's name (io.github.roamer.Roamer.desktop): the X11 class
// and the Wayland app_id.
constexpr const char* app_id = "io.github.roamer.Roamer";

// SDL's offscreen and dummy drivers make a window nobody can see.
constexpr std::string_view real_drivers[] = {"x11", "wayland", "kmsdrm"};

bool is_real_driver(const char* name) {
    if (!name) return false;
    for (std::string_view real : real_drivers)
        if (real == name) return true;
    return false;
}

int display_of(const State& screen) {
    int display = screen.window ? SDL_GetWindowDisplayIndex(screen.window) : 0;
    return display < 0 ? 0 : display;
}

Rect usable_area(const State& screen) {
    SDL_Rect usable{0, 0, screen.logical.width, screen.logical.height};
    SDL_GetDisplayUsableBounds(display_of(screen), &usable);
    return {usable.x, usable.y, usable.w, usable.h};
}

int scale_for(const State& screen, Frame frame) {
    if (screen.arguments.scale > 0) return screen.arguments.scale;
    Rect usable = usable_area(screen);
    return whole_scale({usable.width, usable.height}, frame, screen.logical);
}

std::int64_t display_frame_ms(const State& screen) {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display_of(screen), &mode) != 0 || mode.refresh_rate <= 0)
        return 16;
    return 1000 / mode.refresh_rate;
}

bool on_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "wayland";
}

// Software rendering into the window's framebuffer where the driver gives
// one (X11). Wayland gives none: there the first renderer that works.
SDL_Renderer* make_renderer(SDL_Window* window) {
    if (!on_wayland()) return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) return renderer;
    // SDL's software renderer over a framebuffer that a texture stands in for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// SDL 2.26 dies in SDL_Init on a Wayland compositor without a seat: with X
// at hand SDL is sent there, else the screen says why it cannot start.
bool wayland_usable(std::string& failure) {
    std::optional<bool> seat = wayland_has_seat();
    if (!seat || *seat) return true;
    const char* x_display = std::getenv("DISPLAY");
    if (x_display && *x_display) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        return true;
    }
    failure = "the Wayland compositor has no seat (no keyboard or mouse), which SDL needs";
    return false;
}

bool create(State& screen, int scale) {
    const Arguments& arguments = screen.arguments;
    int x = arguments.placed ? arguments.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = arguments.placed ? arguments.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    screen.window =
        SDL_CreateWindow("ROAMER", x, y, screen.logical.width * scale,
                         screen.logical.height * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!screen.window) return false;
    // The X key events tell a key's place, which DOSBox is sent.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    screen.renderer = make_renderer(screen.window);
    if (!screen.renderer) return false;
    screen.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, screen::width, screen::height);
    return screen.texture != nullptr;
}

Rect window_rect(SDL_Window* window) {
    Rect rect;
    SDL_GetWindowPosition(window, &rect.x, &rect.y);
    SDL_GetWindowSize(window, &rect.width, &rect.height);
    return rect;
}

// Once shown, the window manager's frame is known: the scale and the centre
// are worked out again with it.
void fit_with_frame(State& screen) {
    Frame frame;
    if (std::optional<Frame> extents = frame_extents(screen.window))
        frame = *extents;
    else if (SDL_GetWindowBordersSize(screen.window, &frame.top, &frame.left, &frame.bottom,
                                      &frame.right) != 0)
        return;
    int scale = scale_for(screen, frame);
    int width = screen.logical.width * scale, height = screen.logical.height * scale;
    // Under a window manager each change waits for the manager's answer:
    // only a real one is asked for.
    Rect now = window_rect(screen.window);
    if (now.width != width || now.height != height) SDL_SetWindowSize(screen.window, width, height);
    if (screen.arguments.placed) return;
    Rect usable = usable_area(screen);
    int outer_width = width + frame.left + frame.right;
    int outer_height = height + frame.top + frame.bottom;
    int x = usable.x + (usable.width - outer_width) / 2 + frame.left;
    int y = usable.y + (usable.height - outer_height) / 2 + frame.top;
    if (now.x != x || now.y != y) SDL_SetWindowPosition(screen.window, x, y);
}

// Without a window manager SDL's full screen changes nothing: the window
// covers the display by itself, without its border.
void fill_display_by_hand(State& screen, bool fill) {
    if (fill) {
        SDL_Rect display{};
        SDL_GetDisplayBounds(display_of(screen), &display);
        SDL_SetWindowBordered(screen.window, SDL_FALSE);
        SDL_SetWindowPosition(screen.window, display.x, display.y);
        SDL_SetWindowSize(screen.window, display.w, display.h);
        SDL_RaiseWindow(screen.window);
        return;
    }
    SDL_SetWindowBordered(screen.window, SDL_TRUE);
    SDL_SetWindowSize(screen.window, screen.windowed.width, screen.windowed.height);
    SDL_SetWindowPosition(screen.window, screen.windowed.x, screen.windowed.y);
}

void set_fullscreen(State& screen, bool fill) {
    if (fill) screen.windowed = window_rect(screen.window);
    if (has_window_manager(screen.window))
        SDL_SetWindowFullscreen(screen.window, fill ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    else
        fill_display_by_hand(screen, fill);
    screen.fullscreen = fill;
    screen.needs_present = true;
}

} // namespace

bool open_window(State& screen, std::string& failure) {
    // A task bar groups the window under the menu entry of this name (its
    // StartupWMClass): a class set for SDL programs at large would part them.
    ::setenv("SDL_VIDEO_X11_WMCLASS", app_id, 1);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", app_id, 1);
    screen.logical = {screen::width, screen.arguments.aspect == Aspect::square ? 350 : 480};
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!wayland_usable(failure)) return false;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failure = std::string("no video: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!is_real_driver(driver)) {
        failure = std::string("no window on the video driver ") + (driver ? driver : "(none)");
        return false;
    }
    // Said after "No window: " by the program that wanted one.
    if (!create(screen, scale_for(screen, {}))) {
        failure = SDL_GetError();
        return false;
    }
    // Shown at the size it keeps: the frame is known before it is mapped.
    if (std::optional<Frame> frame = frame_to_come(screen.window)) {
        int scale = scale_for(screen, *frame);
        SDL_SetWindowSize(screen.window, screen.logical.width * scale,
                          screen.logical.height * scale);
    }
    screen.windowed = window_rect(screen.window);
    if (screen.arguments.placed) place_client_area(screen.window);
    SDL_ShowWindow(screen.window);
    fit_with_frame(screen);
    screen.windowed = window_rect(screen.window);
    screen.frame_ms = display_frame_ms(screen);
    if (screen.arguments.fullscreen) set_fullscreen(screen, true);
    SDL_RaiseWindow(screen.window);
    SDL_StartTextInput();
    return true;
}

void toggle_fullscreen(State& screen) {
    set_fullscreen(screen, !screen.fullscreen);
}

void raise_window(State& screen, const std::string& token) {
    if (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(screen.window);
    if (token.empty() || !on_wayland()) {
        SDL_RaiseWindow(screen.window);
        return;
    }
    // SDL hands a token to the compositor only as it shows a window: the
    // window is shown anew with it (the same window, drawn again).
    ::setenv("XDG_ACTIVATION_TOKEN", token.c_str(), 1);
    SDL_HideWindow(screen.window);
    SDL_ShowWindow(screen.window);
    screen.needs_present = true;
}

void note_desktop_layout(State& screen) {
    std::string layout = desktop_layout(screen.window);
    screen::Locked lock(*screen.memory);
    screen::WindowState& state = screen.memory->window;
    std::snprintf(state.desktop_layout, sizeof state.desktop_layout, "%s", layout.c_str());
    ++state.layouts_read;
}

void remember_place(State& screen) {
    Rect place = screen.fullscreen ? screen.windowed : window_rect(screen.window);
    screen::Locked lock(*screen.memory);
    screen::WindowState& state = screen.memory->window;
    state.placed = true;
    state.x = place.x;
    state.y = place.y;
    state.fullscreen = screen.fullscreen;
}

} // namespace screen_process

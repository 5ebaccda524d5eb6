// Colour numbers from the shared memory (the page on view, or the text
// screen drawn in the 8x14 font) through the palette, or a DOS program's
// picture in its place, then one present, letterboxed at the aspect. Only
// what changed is converted and, on software rendering, scaled into the
// window's own pixels and sent to the display.
#include "platform/screen_process/present.h"

#include <algorithm>
#include <cstring>

#include "platform/display/bgi_format.h"
#include "platform/screen_process/guest_view.h"
#include "platform/screen_process/scaling.h"
#include "platform/screen_process/timing.h"

namespace screen_process {

namespace {

using Colours = std::uint32_t[16];

bool blinking(const State& screen) {
    return !screen.closed && screen.memory->mode == screen::Mode::text && !guest_on_view(screen);
}

// Text keeps the standard colours; graphics show colour 0 as the background.
void make_colours(const screen::Shared& memory, Colours colours) {
    bool graphics = memory.mode == screen::Mode::graphics;
    const std::uint8_t* palette = graphics ? memory.palette : bgi::standard_palette;
    for (int i = 0; i < 16; ++i) {
        int entry = graphics && i == 0 ? memory.background & 15 : i;
        const std::uint8_t* rgb = palette + 3 * entry;
        colours[i] =
            0xFF000000u | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
}

// The columns of a row that differ from the row shown, as [first, last).
std::pair<int, int> changed_columns(const std::uint8_t* row, const std::uint8_t* shown) {
    int first = 0, last = screen::width;
    while (first < last && row[first] == shown[first]) ++first;
    while (last > first && row[last - 1] == shown[last - 1]) --last;
    return {first, last};
}

// The least rectangle holding every colour number that differs from the
// ones shown.
Rect changed_numbers(const std::uint8_t* numbers, const std::uint8_t* shown) {
    int left = screen::width, right = 0, top = screen::height, bottom = 0;
    for (int y = 0; y < screen::height; ++y) {
        const std::uint8_t* row = numbers + y * screen::width;
        const std::uint8_t* was = shown + y * screen::width;
        if (std::memcmp(row, was, screen::width) == 0) continue;
        auto [first, last] = changed_columns(row, was);
        left = std::min(left, first), right = std::max(right, last);
        top = std::min(top, y), bottom = y + 1;
    }
    if (right <= left) return {};
    return {left, top, right - left, bottom - top};
}

// The part of the numbers converted through the colours, and kept as shown.
void convert_numbers(State& screen, const std::uint8_t* numbers, const Colours colours, Rect part) {
    Converted& page = screen.page;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const std::uint8_t* from = numbers + y * screen::width;
        std::uint32_t* row = page.argb.data() + y * screen::width;
        for (int x = part.x; x < part.x + part.width; ++x) row[x] = colours[from[x] & 15];
        std::memcpy(&screen.page_shown[y * screen::width + part.x], from + part.x, part.width);
    }
    page.changed = part;
}

void convert_page(State& screen, const std::uint8_t* numbers, const Colours colours) {
    Converted& page = screen.page;
    bool whole = page.argb.empty() || std::memcmp(colours, screen.page_colours, sizeof(Colours));
    if (page.argb.empty()) {
        page.argb.resize(screen::width * screen::height);
        page.size = {screen::width, screen::height};
        screen.page_shown.resize(screen::width * screen::height);
    }
    std::memcpy(screen.page_colours, colours, sizeof(Colours));
    Rect part = whole ? Rect{0, 0, screen::width, screen::height}
                      : changed_numbers(numbers, screen.page_shown.data());
    convert_numbers(screen, numbers, colours, part);
}

void copy_picture(State& screen) {
    static std::uint8_t text_picture[screen::height][screen::width];
    screen::Shared& memory = *screen.memory;
    Colours colours;
    make_colours(memory, colours);
    screen.shown_mode = memory.mode;
    if (memory.mode == screen::Mode::graphics) {
        convert_page(screen, &memory.pages[memory.visual_page & 1][0][0], colours);
        return;
    }
    screen.shown_phase = timing::phase_at(screen::monotonic_ms());
    text_font::render(memory.text, screen.shown_phase, &text_picture[0][0]);
    convert_page(screen, &text_picture[0][0], colours);
}

bool uses_window_pixels(State& screen) {
    if (!screen.direct_known) {
        SDL_RendererInfo info{};
        screen.direct = SDL_GetRendererInfo(screen.renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        screen.direct_known = true;
    }
    return screen.direct;
}

// The window's own pixels, when they are 32 bits of 0x00RRGGBB as our
// colours are.
SDL_Surface* window_pixels(const State& screen) {
    SDL_Surface* surface = SDL_GetWindowSurface(screen.window);
    if (!surface || SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4 ||
        surface->format->Rmask != 0xFF0000u || surface->format->Gmask != 0xFF00u ||
        surface->format->Bmask != 0xFFu)
        return nullptr;
    return surface;
}

// Scales what changed into the window's pixels and sends that part alone;
// all of it, bars and picture, when the window was exposed, resized or
// shows another picture or box than before.
bool show_in_window_pixels(State& screen, const Converted& picture, Size shape) {
    SDL_Surface* surface = window_pixels(screen);
    if (!surface) return false;
    Size size{surface->w, surface->h};
    Rect box = letterbox(size, shape);
    Pixels from{const_cast<std::uint32_t*>(picture.argb.data()), picture.size.width * 4,
                picture.size};
    Pixels to{static_cast<std::uint32_t*>(surface->pixels), surface->pitch, size};
    bool whole = screen.needs_present || screen.shown_picture != &picture ||
                 size.width != screen.surface_size.width ||
                 size.height != screen.surface_size.height ||
                 picture.size.width != screen.shown_picture_size.width ||
                 picture.size.height != screen.shown_picture_size.height ||
                 box.x != screen.shown_box.x || box.y != screen.shown_box.y;
    screen.shown_picture = &picture;
    screen.shown_picture_size = picture.size;
    screen.shown_box = box;
    screen.surface_size = size;
    if (whole) {
        SDL_FillRect(surface, nullptr, 0);
        scale_part(from, {0, 0, picture.size.width, picture.size.height}, box, to);
        SDL_UpdateWindowSurface(screen.window);
        return true;
    }
    Rect target = scaled_part(box, picture.size, picture.changed);
    if (target.width == 0) return true;
    scale_part(from, picture.changed, box, to);
    SDL_Rect sent{target.x, target.y, target.width, target.height};
    SDL_UpdateWindowSurfaceRects(screen.window, &sent, 1);
    return true;
}

// The changed part into the texture, the texture stretched over the
// window's letterbox of shape, black bars around it.
void show_through_texture(State& screen, SDL_Texture* texture, bool fresh, const Converted& picture,
                          Size shape) {
    Rect part = fresh ? Rect{0, 0, picture.size.width, picture.size.height} : picture.changed;
    if (texture && part.width > 0) {
        SDL_Rect rect{part.x, part.y, part.width, part.height};
        const std::uint32_t* first = picture.argb.data() + part.y * picture.size.width + part.x;
        SDL_UpdateTexture(texture, &rect, first, picture.size.width * 4);
    }
    Size output;
    SDL_GetRendererOutputSize(screen.renderer, &output.width, &output.height);
    Rect box = letterbox(output, shape);
    SDL_Rect target{box.x, box.y, box.width, box.height};
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    if (texture) SDL_RenderCopy(screen.renderer, texture, nullptr, &target);
    SDL_RenderPresent(screen.renderer);
    screen.shown_picture = nullptr; // the window's pixels no longer hold ours
}

void show(State& screen, Converted& picture, Size shape, bool guest) {
    if (!uses_window_pixels(screen) || !show_in_window_pixels(screen, picture, shape)) {
        bool fresh = guest ? fit_guest_texture(screen) : screen.page_texture_fresh;
        if (!guest) screen.page_texture_fresh = false;
        show_through_texture(screen, guest ? screen.guest.texture : screen.texture, fresh, picture,
                             shape);
    }
    picture.changed = {};
}

} // namespace

bool picture_pending(const State& screen) {
    if (screen.closed) return false;
    if (screen.needs_present || guest_pending(screen) ||
        screen.shown_generation != screen.memory->generation.load(std::memory_order_acquire))
        return true;
    return blinking(screen) &&
           !timing::same_phase(screen.shown_phase, timing::phase_at(screen::monotonic_ms()));
}

void present(State& screen) {
    // Cleared first: a change made while the picture is copied asks again.
    // Both sides order their two steps fully (store then load here, add then
    // load there), so a change is either seen now or asks again.
    screen.memory->unseen.store(0, std::memory_order_seq_cst);
    std::uint32_t generation = screen.memory->generation.load(std::memory_order_seq_cst);
    bool changed = generation != screen.shown_generation;
    if (guest_on_view(screen)) {
        std::optional<bool> new_frame = copy_guest(screen);
        // A frame half written is taken at the next frame, not waited for.
        if (!new_frame) {
            screen.last_present_ms = screen::monotonic_ms();
            return;
        }
        changed |= *new_frame;
        show(screen, screen.guest.converted, guest_shape(screen), true);
    } else {
        copy_picture(screen);
        show(screen, screen.page, screen.logical, false);
    }
    // Only a change of the picture counts against the frame: the first
    // drawing after the window opened, an exposure or a blink goes at once.
    if (changed) screen.last_present_ms = screen::monotonic_ms();
    screen.shown_generation = generation;
    screen.needs_present = false;
}

namespace {

timing::ShowClock show_clock(const State& screen) {
    return {picture_pending(screen), blinking(screen), screen.last_present_ms, screen.frame_ms};
}

} // namespace

long ms_until_next_show(const State& screen) {
    return timing::ms_until_next_show(show_clock(screen), screen::monotonic_ms());
}

void present_if_due(State& screen) {
    if (timing::frame_due(show_clock(screen), screen::monotonic_ms())) present(screen);
}

} // namespace screen_process

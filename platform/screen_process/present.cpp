// The page or the cells (page_view), or a DOS program's picture in their
// place (guest_view), converted where they changed, then one present,
// letterboxed at the aspect: on software rendering only the changed part
// is scaled into the window's own pixels and sent to the display.
#include "platform/screen_process/present.h"

#include "platform/screen_process/guest_view.h"
#include "platform/screen_process/page_view.h"
#include "platform/screen_process/scaling.h"
#include "platform/screen_process/timing.h"

namespace screen_process {

namespace {

bool blinking(const State& screen) {
    return !screen.closed && screen.memory->mode == screen::Mode::text && !guest_on_view(screen);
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
        convert_page_on_view(screen);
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

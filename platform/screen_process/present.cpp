// Colour numbers from the shared memory (the page on view, or the text
// screen drawn in the 8x14 font) through the palette into the texture, or
// a DOS program's picture in its place, then one present, letterboxed at
// the aspect.
#include "platform/screen_process/present.h"

#include <algorithm>

#include "platform/display/bgi_format.h"
#include "platform/screen_process/guest_view.h"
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

void fill_texture(State& screen, const std::uint8_t* picture, const Colours colours) {
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screen.texture, nullptr, &target, &pitch) != 0) return;
    for (int y = 0; y < screen::height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* pixels = picture + y * screen::width;
        for (int x = 0; x < screen::width; ++x) row[x] = colours[pixels[x] & 15];
    }
    SDL_UnlockTexture(screen.texture);
}

void copy_picture(State& screen) {
    static std::uint8_t text_picture[screen::height][screen::width];
    screen::Shared& memory = *screen.memory;
    Colours colours;
    make_colours(memory, colours);
    screen.shown_mode = memory.mode;
    if (memory.mode == screen::Mode::graphics) {
        fill_texture(screen, &memory.pages[memory.visual_page & 1][0][0], colours);
        return;
    }
    screen.shown_phase = timing::phase_at(screen::monotonic_ms());
    text_font::render(memory.text, screen.shown_phase, &text_picture[0][0]);
    fill_texture(screen, &text_picture[0][0], colours);
}

// The texture stretched over the window's letterbox of shape, black bars
// around it.
void show(State& screen, SDL_Texture* texture, Size shape) {
    Size output;
    SDL_GetRendererOutputSize(screen.renderer, &output.width, &output.height);
    Rect box = letterbox(output, shape);
    SDL_Rect target{box.x, box.y, box.width, box.height};
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    if (texture) SDL_RenderCopy(screen.renderer, texture, nullptr, &target);
    SDL_RenderPresent(screen.renderer);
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
        show(screen, screen.guest.texture, guest_shape(screen));
    } else {
        copy_picture(screen);
        show(screen, screen.texture, screen.logical);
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

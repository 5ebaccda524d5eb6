// Showing the page on view in the window: colour numbers through the
// palette (colour 0 as the background colour) into the texture, then one
// present, at most once a display frame.
#include <cstring>

#include "platform/gfx.h"
#include "platform/video.h"
#include "platform/window_internal.h"

namespace window {

namespace {

using Colours = std::uint32_t[16];

// Packs the three bytes of a palette entry under an opaque alpha byte, the first byte highest: an
// entry of 1, 2, 3 becomes 0xFF010203. Index 0 borrows the entry of the background colour, so with
// background 4 it reads from rgb + 12.
void make_colours(Colours colours) {
    const std::uint8_t* rgb = gfx::palette_rgb();
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* entry = rgb + 3 * (i == 0 ? gfx::background_colour() : i);
        colours[i] =
            0xFF000000u | std::uint32_t{entry[0]} << 16 | std::uint32_t{entry[1]} << 8 | entry[2];
    }
}

void fill_texture() {
    void* target = nullptr;
    int pitch = 0;
    // A failed lock gives no memory to write to, and no unlock is due for it.
    if (SDL_LockTexture(current.texture, nullptr, &target, &pitch) != 0) return;
    Colours colours;
    make_colours(colours);
    const std::uint8_t* source = gfx::page_pixels(gfx::visual_page());
    for (int y = 0; y < gfx::screen_height; ++y) {
        // The pitch counts bytes and may be larger than four times the width, so the row is found
        // on a byte pointer before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* pixels = source + y * gfx::screen_width;
        // The mask keeps the index inside the 16 colours whatever the upper bits of the pixel
        // hold.
        for (int x = 0; x < gfx::screen_width; ++x) row[x] = colours[pixels[x] & 15];
    }
    SDL_UnlockTexture(current.texture);
}

} // namespace

bool picture_pending() {
    return current.texture &&
           (current.needs_present || current.shown_generation != gfx::view_generation());
}

void present() {
    if (!current.texture) return;
    // Read before the page is copied, so the number recorded below is never newer than the pixels
    // shown.
    unsigned long generation = gfx::view_generation();
    fill_texture();
    SDL_SetRenderDrawColor(current.renderer, 0, 0, 0, 255);
    SDL_RenderClear(current.renderer);
    SDL_RenderCopy(current.renderer, current.texture, nullptr, nullptr);
    SDL_RenderPresent(current.renderer);
    current.shown_generation = generation;
    current.needs_present = false;
    current.last_present_ms = SDL_GetTicks64();
}

std::uint64_t ms_until_frame() {
    std::uint64_t since = SDL_GetTicks64() - current.last_present_ms;
    // The comparison comes first because the subtraction is unsigned and would wrap. With a 16 ms
    // frame, 10 ms since the last present leaves 6, and 20 ms leaves 0.
    return since >= current.frame_ms ? 0 : current.frame_ms - since;
}

void present_if_due() {
    if (picture_pending() && ms_until_frame() == 0) present();
}

} // namespace window

// The window's own record, shared by its files (opening, events, drawing).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

namespace window {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;     // the 640x350 picture, scaled by the renderer
    unsigned long shown_generation = 0; // gfx::view_generation of the picture shown
    bool needs_present = true;          // exposed, resized or toggled since last shown
    std::uint64_t last_present_ms = 0;  // SDL ticks of the last present
    std::uint64_t frame_ms = 16;        // one frame of the display
    bool closed = false;                // the user closed it: the program is quitting
    std::uint64_t closed_at_ms = 0;
    unsigned quit_keys_given = 0; // Esc, y, Esc, ... so far
};

extern Window current;

// Something on view changed since it was last shown.
bool picture_pending();
// Copies the page on view into the window now.
void present();
// Presents when something is pending and a frame has passed since the last.
void present_if_due();
// Milliseconds until a pending picture may be shown (0 when it may now).
std::uint64_t ms_until_frame();

// Writes the window's place and full-screen state into the session state.
void remember_place();

} // namespace window

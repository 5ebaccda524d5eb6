// The screen process's own record, shared by its files (window, showing,
// events): one window for the session, over the session's shared memory.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/display/guest_picture.h"
#include "platform/display/guest_pixels.h"
#include "platform/display/screen_shared.h"
#include "platform/display/text_font.h"
#include "platform/screen_process/arguments.h"
#include "platform/screen_process/geometry.h"
#include "platform/screen_process/guest_queue.h"
#include "platform/screen_process/guest_scancodes.h"
#include "platform/screen_process/guest_typing.h"
#include "platform/screen_process/key_translation.h"

namespace screen_process {

// A picture in the window's colours (ARGB8888, rows of width pixels) and
// the part of it changed since the window last showed it.
struct Converted {
    std::vector<std::uint32_t> argb;
    Size size;
    Rect changed;
};

// User events the listener thread posts to the main thread.
enum class Message { drawn = 1, end = 2, room = 3, raise = 4, read_layout = 5 };

// A DOS program's picture (guest_picture.h), mapped while its run lasts.
struct GuestView {
    std::uint32_t run = 0;            // Shared::guest_run followed
    guest_picture* picture = nullptr; // the run's file, when it mapped
    bool retry = false;               // a wake-up came: try a file that did not map again
    SDL_Texture* texture = nullptr;   // the picture's size, made as it changes
    Size size;                        // of the picture converted
    bool shown = false;               // a frame of this run is converted
    std::uint32_t shown_sequence = 0; // its sequence count and published number
    std::uint32_t shown_published = 0;

    Converted converted;
    Size texture_size;
    guest_bounds pending{}; // changed bounds taken but not converted yet
    guest_pixels::GuestFormat converted_format;
    std::uint8_t converted_palette[256][4] = {}; // the colours converted with

    HeldKeys held;      // keys pressed into the ring and not let go
    GuestQueue queue;   // events the full ring has no room for yet, and the presses
    GuestTyping typing; // the keys of those presses
    // The place of the key event that follows, from the X event before it
    // (SDL2 names a letter key by the letter the layout types); -1 none.
    int next_key_place = -1;
};

struct State {
    Arguments arguments;
    screen::Shared* memory = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr; // the 640x350 picture
    Size logical;                   // 640x480 at 4:3, 640x350 square

    Converted page;                       // the page or the text screen, converted
    std::vector<std::uint8_t> page_shown; // its colour numbers, to find what changed
    std::uint32_t page_colours[16] = {};  // and the colours they were converted with
    bool page_texture_fresh = true;       // texture holds none of page yet
    // Software rendering: the pictures are scaled into the window's own
    // pixels. What they hold: the picture, its size and box, their size.
    bool direct = false, direct_known = false;
    const Converted* shown_picture = nullptr; // none: they must be drawn whole
    Size shown_picture_size;
    Rect shown_box;
    Size surface_size;

    bool fullscreen = false;
    Rect windowed;                   // place and size to go back to from full screen
    std::uint32_t message_event = 0; // SDL event type of a Message

    std::uint32_t shown_generation = 0; // Shared::generation of the picture shown
    bool needs_present = true;          // exposed, resized, toggled or never shown
    screen::Mode shown_mode = screen::Mode::text;
    text_font::Phase shown_phase; // of the text screen shown
    std::int64_t last_present_ms = -1000;
    std::int64_t frame_ms = 16; // one frame of the display

    bool closed = false; // the user closed the window: it is hidden
    std::int64_t closed_at_ms = 0;
    bool second_wake_sent = false; // the wake-up after the grace time
    bool ending = false;           // showing the last text screen
    std::int64_t end_at_ms = 0;

    KeyTranslator keys;
    GuestView guest;
};

extern State current;

} // namespace screen_process

// The least any SDL window costs, for the benchmark report to set the
// screen's figures against: a 640x480 window with the screen's hints and
// software renderer, presented once, then asleep in SDL_WaitEvent until
// it is closed. With --present-60hz it instead presents a full 640x350
// frame at scale 2 sixty times a second, the screen saver's worst case.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int frame_width = 640, frame_height = 350, scale = 2;
constexpr Uint32 frame_ms = 1000 / 60;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

bool open_window(Window& shown, int width, int height) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    shown.window = SDL_CreateWindow("bare SDL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, 0);
    if (!shown.window) return false;
    shown.renderer = SDL_CreateRenderer(shown.window, -1, SDL_RENDERER_SOFTWARE);
    if (!shown.renderer) return false;
    shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, frame_width, frame_height);
    return shown.texture != nullptr;
}

// Every pixel is written each frame, as the screen copies the whole page.
void fill(const Window& shown, std::uint32_t colour) {
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(shown.texture, nullptr, &target, &pitch) != 0) return;
    for (int y = 0; y < frame_height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < frame_width; ++x) row[x] = colour;
    }
    SDL_UnlockTexture(shown.texture);
}

void present(const Window& shown, std::uint32_t colour) {
    fill(shown, colour);
    SDL_RenderClear(shown.renderer);
    SDL_RenderCopy(shown.renderer, shown.texture, nullptr, nullptr);
    SDL_RenderPresent(shown.renderer);
}

bool quit_asked(const SDL_Event& event) {
    return event.type == SDL_QUIT ||
           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

void wait_until_quit() {
    SDL_Event event;
    while (SDL_WaitEvent(&event) == 1)
        if (quit_asked(event)) return;
}

void present_until_quit(const Window& shown) {
    Uint32 next = SDL_GetTicks();
    for (std::uint32_t frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (quit_asked(event)) return;
        present(shown, 0xFF000000u | frame * 0x010203u);
        next += frame_ms;
        Uint32 now = SDL_GetTicks();
        if (next > now) SDL_Delay(next - now);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool animate = argc > 1 && std::strcmp(argv[1], "--present-60hz") == 0;
    Window shown;
    bool opened = animate ? open_window(shown, frame_width * scale, frame_height * scale)
                          : open_window(shown, 640, 480);
    if (!opened) {
        std::fprintf(stderr, "bare_sdl_wait: %s\n", SDL_GetError());
        return 1;
    }
    present(shown, 0xFF555555u);
    if (animate)
        present_until_quit(shown);
    else
        wait_until_quit();
    SDL_Quit();
    return 0;
}

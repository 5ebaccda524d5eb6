// The window's present: the page on view through the palette into the
// texture, scaled and shown. Needs an X display (run under Xvfb); without
// DISPLAY it is skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx_internal.h"
#include "platform/machine.h"
#include "platform/video_backends.h"

namespace {

// A page of every colour, so the palette lookup is not one value.
void start_striped_screen() {
    static gfx::internal::DriverData driver;
    gfx::internal::start_framebuffer(driver);
    for (int y = 0; y < gfx::screen_height; ++y)
        for (int x = 0; x < gfx::screen_width; ++x)
            gfx::internal::screen.pages[0][y][x] = static_cast<std::uint8_t>((x / 8 + y) & 15);
}

// Arguments: scale, and 1 for square pixels (0: 4:3).
void BM_WindowPresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb");
        return;
    }
    machine::config.headless = false;
    machine::config.scale = static_cast<int>(state.range(0));
    machine::config.square = state.range(1) != 0;
    machine::config.fullscreen = false;
    start_striped_screen();
    if (video::window_open() != 0) {
        state.SkipWithError("no window could be made");
        return;
    }
    for (auto _ : state) {
        gfx::internal::note_view_change();
        video::window_flush();
    }
    video::window_close();
}
BENCHMARK(BM_WindowPresent)->Args({1, 1})->Args({1, 0})->Args({2, 0});

} // namespace

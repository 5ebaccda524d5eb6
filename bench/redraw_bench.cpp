// A browser-like full redraw against the cost of writing both pages once.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>

#include "platform/gfx.h"
#include "platform/gfx/internal.h"

namespace {

// The driver file is read once, by the static's initialiser on the first call. Later calls only
// restart the framebuffer with it, so file access stays out of all but the first set-up.
void start_screen() {
    static gfx::internal::DriverData driver = [] {
        gfx::internal::DriverData data;
        gfx::internal::read_driver_file(ROAMER_DIR "/EGAVGA.BGI", data);
        return data;
    }();
    gfx::internal::start_framebuffer(driver);
}

// Five columns of twenty 12-character names, the bars and the frame, drawn on
// the hidden page, which is then shown.
void redraw(int page) {
    // Sets where drawing goes, not what is shown; the page appears only at setvisualpage below.
    gfx::setactivepage(page);
    gfx::setfillstyle(gfx::SOLID_FILL, 0);
    gfx::bar(5, 18, 634, 331);
    gfx::setcolor(8);
    // The last column starts at 12 + 130 * 4 = 532 and the last row at 42 + 14 * 19 = 308, inside
    // the area cleared above.
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 20; ++row)
            gfx::outtextxy(12 + 130 * column, 42 + 14 * row, "FILENAME.EXE");
    gfx::setfillstyle(gfx::SOLID_FILL, 8);
    gfx::bar(0, 5, 639, 17);
    gfx::bar(0, 332, 639, 344);
    const int colours[] = {8, 7, 15, 7, 8};
    for (int i = 0; i < 5; ++i) {
        gfx::setcolor(colours[i]);
        gfx::rectangle(i, i, 639 - i, 349 - i);
    }
    gfx::setvisualpage(page);
}

void BM_FullRedraw(benchmark::State& state) {
    start_screen();
    int page = 1;
    for (auto _ : state) {
        redraw(page);
        // Alternates 1, 0, 1, so each redraw goes to the page the previous one did not show.
        page = 1 - page;
        benchmark::ClobberMemory();
    }
}

void BM_MemsetBothPages(benchmark::State& state) {
    start_screen();
    int value = 0;
    for (auto _ : state) {
        // The mask keeps the byte within 0 to 15 while it changes from one pass to the next.
        std::memset(gfx::internal::pages(), value++ & 15, 2 * sizeof(gfx::internal::Page));
        benchmark::ClobberMemory();
    }
}

// Both in one run, so the ratio compares like with like.
void BM_RedrawToMemsetRatio(benchmark::State& state) {
    start_screen();
    constexpr int rounds = 200;
    using Clock = std::chrono::steady_clock;
    double ratio = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            redraw(i & 1);
            benchmark::ClobberMemory();
        }
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            std::memset(gfx::internal::pages(), i & 15, 2 * sizeof(gfx::internal::Page));
            benchmark::ClobberMemory();
        }
        const Clock::time_point t2 = Clock::now();
        // Both loops run the same number of rounds, so the quotient is one redraw over one memset.
        // Each iteration overwrites it, and the counter reports the last.
        ratio = std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1);
    }
    state.counters["redraw_per_memset"] = ratio;
}

} // namespace

BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetBothPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawToMemsetRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

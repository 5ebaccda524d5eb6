// Listing a directory of 1,000 to 1,000,000 host entries and drawing the
// first screen, against the least work any correct listing must do on the
// same folder: how the cost grows with the folder's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/catalogue_folder.h"
#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "browser/screen.h"
#include "control/settings.h"
#include "platform/dos/names.h"
#include "platform/gfx.h"
#include "platform/start/session_open.h"

namespace {

namespace fs = std::filesystem;

// The machine, the screen and the settings, once per process.
struct Machine {
    fs::path root = make_catalogue_folders();
    Machine() {
        setenv("ROAMER_MACHINE", (root / "machine.ini").c_str(), 1);
        char name[] = "ROAMER_BENCH";
        char* argv[] = {name, nullptr};
        dos::start_program(1, argv);
        int driver = gfx::VGA, mode = gfx::VGAMED;
        gfx::initgraph(&driver, &mode, "C:\\");
        settings = {10, 8, 0, "*.*", 0, "C:\\", 0};
        list_view.page = 1;
        std::atexit([] { start::session_close(); });
    }
};

Machine& machine_once() {
    static Machine m;
    return m;
}

fs::path folder_of(int size) {
    return machine_once().root / "c" / ("N" + std::to_string(size));
}

void enter_folder(int size) {
    machine_once();
    dos::chdir(catalogue_dos_dir(size).c_str());
}

void BM_LeastListingWork(benchmark::State& state) {
    fs::path folder = folder_of(static_cast<int>(state.range(0)));
    for (auto _ : state) least_listing_work(folder);
}

// A refresh (names cached) or a first listing (as in a new process): the
// catalogue built and the screen drawn.
void list_and_redraw(benchmark::State& state, bool first) {
    int size = static_cast<int>(state.range(0));
    enter_folder(size);
    build_catalogue(); // names the folder once, for the refreshes
    double took = 0;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            names::clear_cache();
            state.ResumeTiming();
        }
        auto start = std::chrono::steady_clock::now();
        build_catalogue();
        redraw_browser();
        took += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double each = took / double(state.iterations());
    state.counters["vs_least_work"] = each / seconds_of_least_work(folder_of(size));
    state.counters["ns_per_entry"] = each * 1e9 / size;
    state.counters["entries_listed"] = catalogue.total;
}

void BM_CatalogueRefreshAndRedraw(benchmark::State& state) {
    list_and_redraw(state, false);
}
void BM_CatalogueFirstAndRedraw(benchmark::State& state) {
    list_and_redraw(state, true);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int size : catalogue_sizes) b->Arg(size);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_LeastListingWork)->Apply(sizes);
BENCHMARK(BM_CatalogueRefreshAndRedraw)->Apply(sizes);
BENCHMARK(BM_CatalogueFirstAndRedraw)->Apply(sizes);

} // namespace

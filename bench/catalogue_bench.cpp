// Listing a directory of 100,000 host entries and drawing the first screen,
// against the least work any correct listing must do on the same folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bench/catalogue_folder.h"
#include "browser/catalogue.h"
#include "browser/screen.h"
#include "control/settings.h"
#include "platform/gfx.h"
#include "platform/session.h"

namespace {

namespace fs = std::filesystem;

// The machine, the screen and the settings, once per process.
struct Machine {
    fs::path root = make_catalogue_folder();
    Machine() {
        setenv("ROAMER_MACHINE", (root / "machine.ini").c_str(), 1);
        char name[] = "ROAMER_BENCH";
        char* argv[] = {name, nullptr};
        dos::start_program(1, argv);
        int driver = gfx::VGA, mode = gfx::VGAMED;
        gfx::initgraph(&driver, &mode, "C:\\");
        dos::chdir("C:\\BIG");
        settings = {10, 8, 0, "*.*", 0, "C:\\", 0};
        list_view.page = 1;
        std::atexit([] { machine::session_close(); });
    }
    ~Machine() { fs::remove_all(root); }
};

Machine& machine_once() {
    static Machine m;
    return m;
}

void BM_LeastListingWork(benchmark::State& state) {
    fs::path folder = machine_once().root / "c" / "BIG";
    for (auto _ : state) least_listing_work(folder);
}
BENCHMARK(BM_LeastListingWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// A refresh: the catalogue built again (names cached) and the screen drawn.
void BM_BuildCatalogueAndRedraw(benchmark::State& state) {
    Machine& m = machine_once();
    build_catalogue(); // the first build of the process names the folder
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        build_catalogue();
        redraw_browser(0, 0, 0);
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    double least = seconds_of_least_work(m.root / "c" / "BIG");
    state.counters["vs_least_work"] = took.count() / double(state.iterations()) / least;
    state.counters["entries_listed"] = catalogue.total;
}
BENCHMARK(BM_BuildCatalogueAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

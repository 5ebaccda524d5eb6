// Listing a directory of 100,000 host entries and drawing the first screen,
// against the least work any correct listing must do on the same folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/catalogue.h"
#include "browser/screen.h"
#include "control/settings.h"
#include "platform/dos_calls.h"
#include "platform/gfx.h"
#include "platform/session.h"

namespace {

namespace fs = std::filesystem;

constexpr int entry_count = 100000;

// Half of the names long (aliased), a tenth directories.
std::string entry_name(int i) {
    std::string base = i % 2 ? "a long host name number " + std::to_string(i) : "F" + std::to_string(i);
    return i % 10 == 0 ? base : base + ".txt";
}

fs::path make_folder() {
    fs::path root = fs::temp_directory_path() / ("roamer-catalogue-bench-" + std::to_string(getpid()));
    fs::path big = root / "c" / "BIG";
    fs::create_directories(big);
    for (int i = 0; i < entry_count; ++i) {
        fs::path path = big / entry_name(i);
        if (i % 10 == 0) fs::create_directory(path);
        else std::ofstream(path).put('x');
    }
    fs::copy_file(fs::path(ROAMER_DIR) / "EGAVGA.BGI", root / "c" / "EGAVGA.BGI");
    std::ofstream(root / "script.keys") << "";
    std::ofstream(root / "machine.ini") << "[drives]\nC = " << (root / "c").string()
                                        << "\n[video]\nbackend = headless\n"
                                        << "[headless]\nkeys = script.keys\n";
    return root;
}

// The machine, the screen and the settings, once per process.
struct Machine {
    fs::path root = make_folder();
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

bool has_no_extension(const char* name) { return std::strchr(name + 1, '.') == nullptr; }

// What a listing cannot do without: every name of the folder read (the
// directory pass must see them all), and for each candidate of the
// directory pass and for the first 460 files of the file pass its type and
// its DOS attributes.
void least_listing_work(const fs::path& folder) {
    DIR* dir = opendir(folder.c_str());
    int descriptor = dirfd(dir);
    int files_taken = 0;
    char value[64];
    while (dirent* entry = readdir(dir)) {
        bool candidate = has_no_extension(entry->d_name);
        if (!candidate && files_taken >= catalogue_capacity) continue;
        struct stat info;
        fstatat(descriptor, entry->d_name, &info, 0);
        int file = openat(descriptor, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        fgetxattr(file, "user.DOSATTRIB", value, sizeof value);
        close(file);
        if (!S_ISDIR(info.st_mode)) ++files_taken;
    }
    closedir(dir);
}

double seconds_of_least_work(const fs::path& folder) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        least_listing_work(folder);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void BM_LeastListingWork(benchmark::State& state) {
    fs::path folder = machine_once().root / "c" / "BIG";
    for (auto _ : state) least_listing_work(folder);
}
BENCHMARK(BM_LeastListingWork)->Unit(benchmark::kMillisecond);

// A refresh: the catalogue built again (names cached) and the screen drawn.
void BM_BuildCatalogueAndRedraw(benchmark::State& state) {
    Machine& m = machine_once();
    build_catalogue(); // the first build of the process names the folder
    for (auto _ : state) {
        build_catalogue();
        redraw_browser(0, 0, 0);
    }
    double least = seconds_of_least_work(m.root / "c" / "BIG");
    state.counters["vs_least_work"] = benchmark::Counter(
        least * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["entries_listed"] = catalogue.total;
}
BENCHMARK(BM_BuildCatalogueAndRedraw)->Unit(benchmark::kMillisecond);

} // namespace

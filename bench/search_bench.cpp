// A full findfirst/findnext scan of a directory of 100,000 host entries (half
// of them long names, a tenth directories), for the catalogue's two passes,
// against the least any correct scan must do: readdir the directory, and
// stat and read the attribute of each entry the pass returns. "first" scans
// start with an empty name cache, as a new process does.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/names.h"
#include "platform/dos_calls.h"
#include "platform/session/machine.h"

namespace {

namespace fs = std::filesystem;
constexpr int entry_count = 100000;
constexpr int directory_pass_attrib = 0x10, file_pass_attrib = 0x20;

struct Fixture {
    fs::path root, drive;
    std::vector<std::string> directory_pass_names, file_pass_names; // what each pass returns
};

void make_file(const fs::path& path) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

// Every tenth entry a directory; every other entry a long name.
Fixture build_fixture() {
    Fixture fixture;
    std::string pattern = (fs::temp_directory_path() / "roamer-search-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    fixture.root = pattern;
    fixture.drive = fixture.root / "c";
    fs::create_directory(fixture.drive);
    char name[64];
    for (int i = 0; i < entry_count; ++i) {
        bool directory = i % 10 == 0, long_name = i % 2 == 1;
        if (directory)
            std::snprintf(name, sizeof name, long_name ? "long directory name %06d" : "D%06d", i);
        else
            std::snprintf(name, sizeof name, long_name ? "a long file name %06d.text" : "F%06d.TXT",
                          i);
        fs::path path = fixture.drive / name;
        if (directory)
            fs::create_directory(path);
        else
            make_file(path);
        (directory ? fixture.directory_pass_names : fixture.file_pass_names).push_back(name);
    }
    // A listing is trusted only once the directory's time stamp is older than
    // its granularity; a real directory has been still far longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    return fixture;
}

Fixture& fixture() {
    static Fixture built = [] {
        Fixture made = build_fixture();
        machine::config = machine::Config{};
        machine::config.drives[2] = {true, false, made.drive.string()};
        machine::state = machine::State{};
        return made;
    }();
    // Removes the directory when the process ends.
    static struct Cleanup {
        fs::path root;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    } cleanup{built.root};
    return built;
}

int scan(const char* pattern, int attrib) {
    dos::ffblk block{};
    int found = 0;
    for (int result = dos::findfirst(pattern, &block, attrib); result == 0;
         result = dos::findnext(&block))
        ++found;
    return found;
}

// readdir of every entry, then stat and the attribute of what the pass returns.
std::size_t least_scan(const std::vector<std::string>& returned) {
    const Fixture& f = fixture();
    int fd = ::open(f.drive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fdopendir(fd);
    std::size_t seen = 0;
    while (readdir(dir) != nullptr) ++seen;
    std::string path = f.drive.string() + "/";
    std::size_t base = path.size();
    char value[64];
    for (const std::string& name : returned) {
        struct stat st {};
        seen += fstatat(dirfd(dir), name.c_str(), &st, 0) == 0;
        path.resize(base);
        path += name;
        seen += getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value) > 0;
    }
    closedir(dir);
    return seen;
}

double seconds_of(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The least scan's best time of several: the ratio's denominator.
double least_seconds(const std::vector<std::string>& returned) {
    double best = 1e9;
    for (int i = 0; i < 7; ++i) best = std::min(best, seconds_of([&] { least_scan(returned); }));
    return best;
}

void run_pass(benchmark::State& state, const char* pattern, int attrib, bool first,
              const std::vector<std::string>& returned) {
    double least = least_seconds(returned);
    double total = 0;
    int found = 0;
    scan(pattern, attrib); // the name cache warm for repeated scans
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            names::clear_cache();
            state.ResumeTiming();
        }
        total += seconds_of([&] { found = scan(pattern, attrib); });
    }
    if (found < static_cast<int>(returned.size())) state.SkipWithError("scan missed entries");
    state.counters["entries"] = found;
    state.counters["least_ms"] = least * 1e3;
    state.counters["ratio"] = total / static_cast<double>(state.iterations()) / least;
}

void BM_DirectoryPassFirst(benchmark::State& state) {
    run_pass(state, "*.", directory_pass_attrib, true, fixture().directory_pass_names);
}
void BM_DirectoryPassRepeated(benchmark::State& state) {
    run_pass(state, "*.", directory_pass_attrib, false, fixture().directory_pass_names);
}
void BM_FilePassFirst(benchmark::State& state) {
    run_pass(state, "*.*", file_pass_attrib, true, fixture().file_pass_names);
}
void BM_FilePassRepeated(benchmark::State& state) {
    run_pass(state, "*.*", file_pass_attrib, false, fixture().file_pass_names);
}
void BM_LeastDirectoryPass(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(least_scan(fixture().directory_pass_names));
}
void BM_LeastFilePass(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(least_scan(fixture().file_pass_names));
}

BENCHMARK(BM_LeastDirectoryPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectoryPassFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectoryPassRepeated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeastFilePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilePassFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilePassRepeated)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

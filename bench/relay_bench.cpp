// A host program's output through the pseudo-terminal relay as headless
// runs it (the emulator, the cells after each burst, the echo to standard
// output), against a plain loop that only reads the same pseudo-terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/terminal/host_terminal.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t output_size = 20'000'000;

// 20 MB of lines of 79 characters: the child is cat of it.
const fs::path& output_file() {
    static fs::path path = [] {
        fs::path made =
            fs::temp_directory_path() / ("roamer-relay-bench-" + std::to_string(getpid()));
        std::ofstream out(made, std::ios::binary);
        std::string line;
        for (int i = 0; i < 78; ++i) line += static_cast<char>('!' + (i * 7) % 90);
        line += '\n';
        for (std::size_t done = 0; done < output_size; done += line.size()) out << line;
        return made;
    }();
    static struct Cleanup {
        ~Cleanup() { fs::remove(path); }
    } cleanup;
    return path;
}

double seconds_of_relay() {
    host_terminal::Hooks hooks;
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    hooks.echo = [null](std::string_view bytes) {
        (void)!::write(null, bytes.data(), bytes.size());
    };
    hooks.show = [](const screen::TextScreen&) {};
    screen::TextScreen seed{};
    auto start = std::chrono::steady_clock::now();
    host_terminal::run({"/bin/cat", output_file().string()}, "", -1, -1, seed, hooks);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ::close(null);
    return took.count();
}

// The least a relay does: the same child on a pseudo-terminal of 80x25,
// its master read until the child's end.
double seconds_of_plain_loop() {
    auto start = std::chrono::steady_clock::now();
    int master = -1;
    winsize size{25, 80, 0, 0};
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        execl("/bin/cat", "cat", output_file().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    static char buffer[16384];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
    ::close(master);
    waitpid(child, nullptr, 0);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void BM_RelayHeadless(benchmark::State& state) {
    output_file();
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += seconds_of_relay();
        plain += seconds_of_plain_loop(); // interleaved, in the same run
    }
    state.counters["relay_ms"] = ours * 1e3 / double(state.iterations());
    state.counters["plain_ms"] = plain * 1e3 / double(state.iterations());
    state.counters["ratio"] = ours / plain;
}
BENCHMARK(BM_RelayHeadless)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

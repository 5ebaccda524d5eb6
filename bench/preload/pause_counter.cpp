// Counts the pauses of a running program without changing what it does:
// loaded with LD_PRELOAD, it passes every nanosleep on and tallies the main
// thread's requests in a shared counter file that another process reads.
//
// A pause is one sleep of the time asked. Counted: pauses of 14 ms, of 3 ms
// and of 1 ms, other sleeps, and the time asked for in all.
//
// The counter file is mapped as the library loads and both variables are
// then taken out of the environment, so the programs this one starts (the
// session's screen) are neither slowed nor counted.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

enum Counter { pauses_14ms, pauses_3ms, pauses_1ms, other_sleeps, asked_ns, counter_count };

constexpr std::int64_t one_ms_ns = 1'000'000;

// The counter of a pause of that many ns: its whole ms, if one the saver uses.
Counter counter_of(std::int64_t ns) {
    if (ns % one_ms_ns != 0) return other_sleeps;
    switch (ns / one_ms_ns) {
    case 14: return pauses_14ms;
    case 3: return pauses_3ms;
    case 1: return pauses_1ms;
    default: return other_sleeps;
    }
}

std::uint64_t* counters() {
    static std::uint64_t* mapped = [] {
        const char* path = std::getenv("ROAMER_PAUSE_COUNTS");
        if (path == nullptr) return static_cast<std::uint64_t*>(nullptr);
        int fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0) return static_cast<std::uint64_t*>(nullptr);
        void* at = mmap(nullptr, counter_count * sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                        MAP_SHARED, fd, 0);
        ::close(fd);
        return at == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(at);
    }();
    return mapped;
}

__attribute__((constructor)) void map_then_forget() {
    counters();
    ::unsetenv("ROAMER_PAUSE_COUNTS");
    ::unsetenv("LD_PRELOAD");
}

void tally(const timespec* asked) {
    std::uint64_t* count = counters();
    if (count == nullptr || asked == nullptr || gettid() != getpid()) return;
    std::int64_t ns = std::int64_t{asked->tv_sec} * 1'000'000'000 + asked->tv_nsec;
    count[asked_ns] += static_cast<std::uint64_t>(ns);
    ++count[counter_of(ns)];
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int nanosleep(const timespec* asked, timespec* left) {
    static auto real = next<int (*)(const timespec*, timespec*)>("nanosleep");
    tally(asked);
    return real(asked, left);
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* asked, timespec* left) {
    static auto real = next<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep");
    if (flags == 0) tally(asked);
    return real(clock, flags, asked, left);
}

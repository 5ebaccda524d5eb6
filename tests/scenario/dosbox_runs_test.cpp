// A DOS program's run in DOSBox, headless, ends whole: whatever a `dosbox`
// on the PATH starts (the real one without exec, a program in the
// background, one that leaves the process group by setsid) is gone once the
// run has ended by itself, was stopped, or its starter was killed; and
// DOSBox opens no sound at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;
using Clock = std::chrono::steady_clock;

std::string dosbox_on_path() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = std::min(folders.find(':', start), folders.size());
        fs::path candidate = fs::path(folders.substr(start, end - start)) / "dosbox";
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

// A file's text; "" for a /proc file whose process ended under the read (the
// stream throws then).
std::string file_text(const fs::path& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    } catch (const std::ios_base::failure&) {
        return "";
    }
}

std::vector<pid_t> processes_of(const Machine& m) {
    return m.processes();
}

// Waits until no process of the run is left (or gives up after 10 s).
std::vector<pid_t> left_of(const Machine& m) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<pid_t> left;
    while (!(left = processes_of(m)).empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return left;
}

// This test's child that runs COMMAND.COM: the run's starter.
pid_t starter(const Machine& m) {
    for (pid_t pid : processes_of(m)) {
        std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
        std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + name_end + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid())
            return pid;
    }
    return -1;
}

// Kills each pid left: the test leaves nothing behind however it fails.
void kill_all(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
}

class DosboxRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        real_ = dosbox_on_path();
        if (real_.empty()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
        m.set("programs", "dos_emulator = dosbox");
        for (const char* name : {"EXITCODE", "FOREVER"})
            fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / (std::string(name) + ".COM"),
                          m.drive('C') / (std::string(name) + ".COM"));
        runtime_ = m.root() / "runtime";
        fs::create_directory(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        had_runtime_ = runtime != nullptr;
        if (had_runtime_) old_runtime_ = runtime;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        if (had_runtime_)
            ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        kill_all(processes_of(m));
    }
    // A dosbox script first on the PATH: body runs before the real one, which
    // it starts without exec; it leaves the marker "started" first.
    void wrap_dosbox(const std::string& body) {
        fs::path bin = m.root() / "bin";
        fs::create_directories(bin);
        fs::create_symlink("/bin/sleep", bin / "nap");
        m.write(bin / "dosbox",
                "#!/bin/sh\n" + body + ": > " + (m.root() / "started").string() + "\n" + real_ +
                    " \"$@\"\n",
                true);
        ::setenv("PATH", (bin.string() + ":" + old_path_).c_str(), 1);
    }
    bool real_dosbox_runs() const {
        std::error_code error;
        fs::path real = fs::canonical(real_, error);
        for (pid_t pid : processes_of(m))
            if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == real)
                return true;
        return false;
    }
    Machine m;
    std::string real_;
    fs::path runtime_;

  private:
    std::string old_path_, old_runtime_;
    bool had_runtime_ = false;
};

struct Wrapper {
    const char* name;
    std::string body; // before the real dosbox; NAP is sleep
};

const Wrapper without_exec{"WithoutExec", ""};
const Wrapper with_a_background_program{"WithABackgroundProgram", "NAP 600 &\n"};
const Wrapper with_a_setsid_child{"WithASetsidChild", "setsid NAP 600 &\n"};

std::string name_of(const ::testing::TestParamInfo<Wrapper>& info) {
    return info.param.name;
}

void PrintTo(const Wrapper& wrapper, std::ostream* out) {
    *out << wrapper.name;
}

std::string with_nap(std::string body, const fs::path& nap) {
    for (std::size_t at = 0; (at = body.find("NAP", at)) != std::string::npos;
         at += nap.string().size())
        body.replace(at, 3, nap.string());
    return body;
}

class DosboxWrapped : public DosboxRuns, public ::testing::WithParamInterface<Wrapper> {};
// Wrappers whose every process stays in DOSBox's process group.
class DosboxWrappedInGroup : public DosboxWrapped {};

TEST_P(DosboxWrapped, NothingTheRunStartedIsLeftWhenItEnds) {
    wrap_dosbox(with_nap(GetParam().body, m.root() / "bin" / "nap"));
    m.keys("");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "exitcode 7"});
    EXPECT_EQ(r.exit_code, 7) << r.err;
    EXPECT_TRUE(fs::exists(m.root() / "started"));
    EXPECT_EQ(left_of(m), std::vector<pid_t>{});
}

TEST_P(DosboxWrapped, NothingTheRunStartedIsLeftWhenItIsStopped) {
    wrap_dosbox(with_nap(GetParam().body, m.root() / "bin" / "nap"));
    m.keys("");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "forever"});
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_EQ(r.out, "C:\\FOREVER.COM did not end in 10 seconds: DOSBox was stopped\n");
    EXPECT_EQ(left_of(m), std::vector<pid_t>{});
}

// COMMAND.COM, the run's starter, killed with SIGKILL while the program
// runs: DOSBox's owner ends the group (a child that left it by setsid is out
// of reach then, so that wrapper is not among these).
TEST_P(DosboxWrappedInGroup, NothingInTheGroupIsLeftWhenTheStarterIsKilled) {
    wrap_dosbox(with_nap(GetParam().body, m.root() / "bin" / "nap"));
    m.keys("wait 100000 x");
    scenario::Result r;
    std::thread run([&] { r = m.run("COMMAND.COM", {"/C", "forever"}); });
    // Once the real DOSBox runs, the wrapper's own processes have started.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!real_dosbox_runs() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(real_dosbox_runs());
    pid_t command = starter(m);
    EXPECT_GT(command, 0);
    if (command > 0) ::kill(command, SIGKILL);
    run.join();
    EXPECT_EQ(r.exit_code, 128 + 9) << r.err;
    EXPECT_EQ(left_of(m), std::vector<pid_t>{});
}

INSTANTIATE_TEST_SUITE_P(Scripts, DosboxWrapped,
                         ::testing::Values(without_exec, with_a_background_program,
                                           with_a_setsid_child),
                         name_of);
INSTANTIATE_TEST_SUITE_P(Scripts, DosboxWrappedInGroup,
                         ::testing::Values(without_exec, with_a_background_program), name_of);

// Headless, DOSBox opens no sound at all: no device of its own reaches for
// the host's sound (MIDI through ALSA, whose configuration may send it to a
// sound server that makes files in the runtime folder). ALSA's configuration
// is a file of the test's, read at 2 days ago: any read would make its
// access time now.
TEST_F(DosboxRuns, HeadlessItOpensNoSound) {
    fs::path alsa = m.write(m.root() / "alsa.conf", "");
    ::setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    timespec times[2] = {{0, 0}, {0, UTIME_OMIT}};
    times[0].tv_sec = ::time(nullptr) - 48 * 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, alsa.c_str(), times, 0), 0);
    m.keys("");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "exitcode 7"});
    ::unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(r.exit_code, 7) << r.err;
    struct stat info;
    ASSERT_EQ(::stat(alsa.c_str(), &info), 0);
    EXPECT_LT(info.st_atim.tv_sec, ::time(nullptr) - 47 * 3600) << "ALSA's configuration was read";
    // The runtime folder holds the machine's locks and nothing else.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(runtime_))
        if (entry.path().extension() != ".lock") left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{});
}

} // namespace

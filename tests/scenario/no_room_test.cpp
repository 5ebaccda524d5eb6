// The session's shared files on a file system without room for them: each
// gets its blocks before it is mapped, so a full disk is one line, never a
// bus error, and nothing is left; and a DOS program's redirected input and
// output, far larger than the runtime folder, stream through it. The
// runtime folder is a small tmpfs of the test's own, mounted in a private
// mount namespace (as root of a user namespace of its own).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;

struct Room {
    std::string size;   // the tmpfs's size, as mount takes it
    long filled = 0;    // bytes of it taken before the run
    std::string line;   // COMMAND.COM's line
    std::string answer; // what the run printed
    int exit_code = -1;
    std::set<std::string> left; // the runtime folder's entries after the run
};

// Runs COMMAND.COM /C line with the runtime folder on a fresh tmpfs of the
// size given, filled that far first.
void run_in_small_runtime(Machine& m, Room& room) {
    fs::path runtime = m.root() / "runtime";
    fs::create_directories(runtime);
    // The folder's entries after the run follow a line of their own.
    std::string script =
        "mount -t tmpfs -o size=" + room.size + ",mode=700 tmpfs \"$1\" || exit 99\n" +
        (room.filled > 0 ? "head -c " + std::to_string(room.filled) + " /dev/zero > \"$1/filler\"\n"
                         : "") +
        "XDG_RUNTIME_DIR=\"$1\" \"$2\" /C \"$3\"\necho \"exit $?\"\necho '--- left'\nls -A "
        "\"$1\"\n";
    scenario::Result r =
        m.run("/usr/bin/unshare",
              {"--user", "--map-root-user", "--mount", "/bin/sh", "-c", script, "sh",
               runtime.string(), std::string(ROAMER_DIR) + "/COMMAND.COM", room.line});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::size_t exit_at = r.out.rfind("exit "), left_at = r.out.find("--- left\n");
    ASSERT_NE(exit_at, std::string::npos) << r.out;
    ASSERT_NE(left_at, std::string::npos) << r.out;
    room.exit_code = std::stoi(r.out.substr(exit_at + 5));
    room.answer = r.out.substr(0, exit_at) + r.err;
    std::string listing = r.out.substr(left_at + 9);
    for (std::size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1)
        room.left.insert(listing.substr(at, end - at));
}

// What may stay in the runtime folder: the locks (made there, kept by
// design) and the test's filler; no session folder, no half-made file.
std::set<std::string> unexpected(const Room& room) {
    std::set<std::string> left;
    for (const std::string& name : room.left)
        if (name != "filler" && !name.ends_with(".lock")) left.insert(name);
    return left;
}

// The screen's shared file, 450 KB, cannot have its blocks where 64 KB are
// free: one line, exit 2, the session folder gone (unmapped blocks written
// through the mapping were a SIGBUS before).
TEST(NoRoom, ASessionWithoutRoomForItsScreenIsOneLineAndLeavesNothing) {
    Machine m;
    m.keys("");
    Room room;
    room.size = "1m";
    room.filled = 1024 * 1024 - 64 * 1024;
    room.line = "echo started";
    run_in_small_runtime(m, room);
    EXPECT_EQ(room.exit_code, 2) << room.answer;
    std::string runtime = (m.root() / "runtime").string();
    EXPECT_TRUE(room.answer.starts_with("Cannot make the session's screen in " + runtime +
                                        "/roamer-session-"))
        << room.answer;
    EXPECT_TRUE(room.answer.ends_with(": No space left on device\n")) << room.answer;
    EXPECT_EQ(std::count(room.answer.begin(), room.answer.end(), '\n'), 1) << room.answer;
    EXPECT_EQ(unexpected(room), std::set<std::string>{});
}

bool dosbox_installed() {
    return ::system("command -v dosbox > /dev/null 2>&1") == 0;
}

// 2 MB hold the screen and the run's files but not a DOS program's guest
// picture (3 MB, for pictures up to 1024x768): the program's line, ERRORLEVEL
// 255, and the batch goes on; nothing is left once the session has ended.
TEST(DosboxNoRoom, AProgramWithoutRoomForItsPictureSaysSoAndGives255) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
    Machine m;
    m.keys("");
    m.set("programs", "dos_emulator = dosbox");
    fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / "EXITCODE.COM",
                  m.drive('C') / "EXITCODE.COM");
    m.write(m.drive('C') / "T.BAT",
            "@echo off\r\nexitcode 7\r\nif errorlevel 255 echo went on with 255\r\n");
    Room room;
    room.size = "2m";
    room.line = "t";
    run_in_small_runtime(m, room);
    EXPECT_EQ(room.exit_code, 255) << room.answer; // EXITCODE's, the last program's
    std::string runtime = (m.root() / "runtime").string();
    EXPECT_TRUE(
        room.answer.starts_with("Cannot run C:\\EXITCODE.COM: its picture cannot be made in " +
                                runtime + "/roamer-session-"))
        << room.answer;
    EXPECT_TRUE(room.answer.ends_with(": No space left on device\nwent on with 255\n"))
        << room.answer;
    EXPECT_EQ(unexpected(room), std::set<std::string>{});
}

// A host program COMMAND.COM runs that prints COMMAND.COM's peak memory
// (VmHWM, in KiB) once the lines before it have run.
const char* const peak_script = "#!/bin/sh\ngrep VmHWM /proc/$PPID/status\n";

long peak_kib(const std::string& out) {
    std::size_t at = out.find("VmHWM:");
    return at == std::string::npos ? -1 : std::stol(out.substr(at + 6));
}

constexpr std::size_t block = 32 * 1024; // what FOURFOLD.COM reads at a time

// 50 MB in, each 32 KB block written four times: 200 MB out, in an 8 MB
// runtime folder. Neither COMMAND.COM's memory nor the runtime folder holds
// the bytes (they were read whole into memory and staged there before).
TEST(DosboxNoRoom, RedirectedInputAndOutputStreamPastTheRuntimeFolder) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
    Machine m;
    // The keys never come: the run ends long before.
    m.keys("wait 600000 x");
    m.set("programs", "dos_emulator = dosbox");
    fs::path c = m.drive('C');
    fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / "FOURFOLD.COM", c / "FOURFOLD.COM");
    m.write(c / "PEAK.COM", peak_script, true);
    m.write(c / "T.BAT", "@echo off\r\nfourfold < in.bin > out.bin\r\nif errorlevel 1 echo "
                         "failed\r\npeak\r\n");
    constexpr std::size_t blocks = 50 * 1024 * 1024 / block;
    {
        std::ofstream in(c / "in.bin", std::ios::binary);
        std::uint32_t state = 2463534242u; // xorshift32: every block differs
        std::string bytes(block, '\0');
        for (std::size_t n = 0; n < blocks; ++n) {
            for (char& byte : bytes) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                byte = static_cast<char>(state);
            }
            in.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    Room room;
    room.size = "8m";
    room.line = "t";
    run_in_small_runtime(m, room);
    EXPECT_EQ(room.exit_code, 0) << room.answer;
    EXPECT_EQ(room.answer.find("failed"), std::string::npos) << room.answer;
    long peak = peak_kib(room.answer);
    EXPECT_GT(peak, 0) << room.answer;
    EXPECT_LT(peak, 64 * 1024) << room.answer;
    ASSERT_EQ(fs::file_size(c / "out.bin"), 4 * blocks * block);
    std::ifstream in(c / "in.bin", std::ios::binary), out(c / "out.bin", std::ios::binary);
    std::string expected(block, '\0'), got(block, '\0');
    std::size_t differing = 0;
    for (std::size_t n = 0; n < blocks; ++n) {
        in.read(expected.data(), static_cast<std::streamsize>(block));
        for (int copy = 0; copy < 4; ++copy) {
            out.read(got.data(), static_cast<std::streamsize>(block));
            differing += got != expected;
        }
    }
    EXPECT_EQ(differing, 0u) << "blocks of the output that are not their input block";
    EXPECT_EQ(unexpected(room), std::set<std::string>{});
}

} // namespace

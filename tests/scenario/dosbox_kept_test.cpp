// One DOSBox for the session's DOS programs, headless: the second program of
// a batch runs in the DOSBox the first ran in, which was stopped between
// them; it sees the files the machine made meanwhile, the machine sees what
// the first made in a view, its clock is the machine's, its free memory the
// first's (and a resident program stays for it, as on DOS); a DOSBox that
// crashed or was killed is replaced; nothing of it outlives the session,
// also when the session's first process is killed; key scripts and snaps
// go on across the programs of a batch.
//
// LOOK.EXE (a host script) notes each DOSBox of this machine as "pid state"
// lines in the file it is given: /proc's state letter, T while stopped.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;
using Clock = std::chrono::steady_clock;

bool dosbox_installed() {
    return ::system("command -v dosbox > /dev/null 2>&1") == 0;
}

// The DOSBoxes with this machine's file in their environment (every process
// of the machine's runs has it), one "pid state" line each into SEEN.TXT of
// drive C:; with a signal name for its word it sends that signal to them.
std::string look_script(const Machine& m) {
    return R"sh(#!/bin/sh
for dir in /proc/[0-9]*; do
    [ "$(cat "$dir/comm" 2>/dev/null)" = dosbox ] || continue
    { tr '\0' '\n' < "$dir/environ"; } 2>/dev/null | grep -qxF "ROAMER_MACHINE=)sh" +
           (m.root() / "machine.ini").string() + R"sh(" || continue
    pid=${dir#/proc/}
    echo "$pid $(cut -d' ' -f3 "$dir/stat")" >> ')sh" +
           (m.drive('C') / "SEEN.TXT").string() + R"sh('
    [ -n "$1" ] && kill -s "$1" "$pid"
done
exit 0
)sh";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DosboxKept : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
        m.keys("");
        m.set("programs", "dos_emulator = dosbox");
        m.set("headless", "clock = 2031-07-09 23:58:00");
        for (const char* name : {"CLOCK", "RESIDENT", "TEXTKEYS", "WAYS"})
            fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / (std::string(name) + ".COM"),
                          m.drive('C') / (std::string(name) + ".COM"));
        m.write(m.drive('C') / "LOOK.EXE", look_script(m), true);
        fs::create_directories(m.root() / "state");
        fs::permissions(m.root() / "state", fs::perms::owner_all, fs::perm_options::replace);
    }
    scenario::Result run_batch(const std::string& lines) {
        m.write(m.drive('C') / "T.BAT", "@echo off\r\n" + lines);
        return m.run("COMMAND.COM", {"/C", "t"});
    }
    // What LOOK noted, a line each.
    std::vector<std::string> seen() const {
        return lines_of(Machine::read(m.drive('C') / "SEEN.TXT"));
    }
    // Waits until no process of the machine is left, at most 10 s.
    std::vector<pid_t> left() const {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        std::vector<pid_t> found;
        while (!(found = m.processes()).empty() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return found;
    }
    Machine m;
    scenario::EnvironmentVariable state_home{"XDG_STATE_HOME", (m.root() / "state").string()};
};

// Two programs of a batch in one DOSBox, stopped while the batch's host
// program runs between them. The first makes a file in a view (the folder
// "some folder" is SOME~ICN by the machine's names, so DOSBox is shown a
// view of drive C:), which the host program finds in the real folder; the
// host program makes one there, which the second program reads. Both read
// the machine's clock: headless, the machine file's.
TEST_F(DosboxKept, TwoProgramsInARowShareOneDosboxStoppedBetweenThem) {
    fs::path folder = m.drive('C') / "some folder";
    fs::create_directories(folder);
    m.write(m.drive('C') / "SAW.EXE",
            "#!/bin/sh\ncat '" + (folder / "FIRST.TXT").string() + "' > '" +
                (m.drive('C') / "SAW.TXT").string() + "'\necho FROM HOST > '" +
                (folder / "HOST.TXT").string() + "'\n",
            true);
    scenario::Result r = run_batch("cd \\SOME~ICN\r\n\\ways MFIRST.TXT P\r\n\\clock\r\n"
                                   "\\look\r\n\\saw\r\n"
                                   "\\ways TFIRST.TXT THOST.TXT P\r\n\\clock\r\n"
                                   "\\look\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "M OK\nP C:\\SOME~ICN\n2031-07-09 23:58\n"
                     "T MADE\nT FROM HOST\nP C:\\SOME~ICN\n2031-07-09 23:58\n");
    EXPECT_EQ(Machine::read(m.drive('C') / "SAW.TXT"), "MADE");
    std::vector<std::string> dosboxes = seen();
    ASSERT_EQ(dosboxes.size(), 2u) << Machine::read(m.drive('C') / "SEEN.TXT");
    EXPECT_EQ(dosboxes[0], dosboxes[1]) << "one DOSBox, the same both times";
    EXPECT_EQ(dosboxes[0].substr(dosboxes[0].find(' ') + 1), "T") << "stopped between programs";
    EXPECT_EQ(left(), std::vector<pid_t>{}) << "the session's end leaves no DOSBox";
}

// What DOS memory holds stays for the next program, as on a DOS machine: a
// program that leaves nothing resident finds as much free memory as the
// one before it, a resident one finds itself there the next time (and
// takes its paragraphs from what is free).
TEST_F(DosboxKept, WhatAProgramLeavesInMemoryStaysForTheNext) {
    scenario::Result r = run_batch("resident\r\nresident\r\nresident t\r\nresident t\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(lines[3], "TSR LEFT");
    EXPECT_LT(lines[4], lines[0]) << "the resident program holds memory";
    EXPECT_EQ(lines[5], "TSR THERE");
}

// A kept DOSBox that crashed or was killed while stopped is not waited for:
// the next program starts a new one, and runs.
TEST_F(DosboxKept, ACrashedOrKilledDosboxIsReplaced) {
    for (const char* signal : {"SEGV", "KILL"}) {
        SCOPED_TRACE(signal);
        fs::remove(m.drive('C') / "SEEN.TXT");
        scenario::Result r =
            run_batch(std::string("clock\r\nlook ") + signal + "\r\nclock\r\nlook\r\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "2031-07-09 23:58\n2031-07-09 23:58\n");
        std::vector<std::string> dosboxes = seen();
        ASSERT_EQ(dosboxes.size(), 2u) << Machine::read(m.drive('C') / "SEEN.TXT");
        EXPECT_NE(dosboxes[0].substr(0, dosboxes[0].find(' ')),
                  dosboxes[1].substr(0, dosboxes[1].find(' ')));
        EXPECT_EQ(left(), std::vector<pid_t>{});
    }
}

// The session's first process killed by SIGKILL while its kept DOSBox waits:
// the DOSBox's owner ends it (nothing else of the session is there to).
TEST_F(DosboxKept, KillingTheSessionsFirstProcessEndsItsDosbox) {
    m.write(m.drive('C') / "NAP.EXE", "#!/bin/sh\nexec sleep 600\n", true);
    m.write(m.drive('C') / "T.BAT", "@echo off\r\nclock\r\nlook\r\nnap\r\n");
    scenario::Result r = m.run_killed_once([&] { return fs::exists(m.drive('C') / "SEEN.TXT"); },
                                           "COMMAND.COM", {"/C", "t"});
    EXPECT_EQ(r.exit_code, 128 + 9) << r.err;
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(left(), std::vector<pid_t>{});
}

// A key script goes on across the DOS programs of a batch: each takes its
// keys, and a snap in each shows that program's picture.
TEST_F(DosboxKept, AKeyScriptAndItsSnapsGoOnAcrossPrograms) {
    m.keys("wait 300 a snap one.png Esc wait 300 b snap two.png Esc");
    scenario::Result r = run_batch("textkeys\r\ntextkeys\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "FIRST LINE\nRED ON BLUE\nK 61 1E\nK 1B 01\n"
                     "FIRST LINE\nRED ON BLUE\nK 62 30\nK 1B 01\n");
    scenario::Snap one = m.snap("one.png"), two = m.snap("two.png");
    ASSERT_GT(one.width, 0);
    ASSERT_GT(two.width, 0);
    // TEXTKEYS's lines under our cells: the same picture but for the key's line.
    EXPECT_EQ(one.width, two.width);
    EXPECT_NE(one.pixels, two.pixels);
}

} // namespace

// Enter in the browser, run headless: what each kind of entry does, and the
// restart batch it writes for programs and BASIC sources.
#include <gtest/gtest.h>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;

constexpr int text = 10, bar = 8; // the colours of ready_machine

int redraws(const std::string& trace) {
    int count = 0;
    for (std::size_t at = trace.find("setvisualpage"); at != std::string::npos;
         at = trace.find("setvisualpage", at + 1))
        ++count;
    return count;
}

std::string restart_batch(const std::string& command) {
    return "@echo off\r\n" + command + "\r\necho.\r\npause\r\nroamer\r\n";
}

std::string downs(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += "Down ";
    return keys;
}

enum class Then { nothing, relisted, viewer, launched };

struct OpenCase {
    const char* what;
    int slot;
    Then then;
    const char* command; // line 2 of the restart batch when launched
};

// C:\WORK lists ".", "..", X, then go.bat, notes.xyz, prog.bas, read.doc,
// roamerc.exe, xroamer.bat (slots 1 to 9).
void ready_work(scenario::Machine& m) {
    ready_machine(m);
    fs::path work = m.drive('c') / "WORK";
    fs::create_directories(work / "X");
    for (const char* name :
         {"go.bat", "notes.xyz", "prog.bas", "read.doc", "roamerc.exe", "xroamer.bat"})
        m.write(work / name, "text\r\n");
}

TEST(OpenAction, WhatEnterDoesForEachKindOfEntry) {
    const OpenCase cases[] = {
        {".", 1, Then::nothing, nullptr},
        {"..", 2, Then::relisted, nullptr},
        {"a one-letter directory", 3, Then::nothing, nullptr},
        {"a .bat", 4, Then::launched, "call C:\\WORK\\GO.BAT"},
        {"an unknown type", 5, Then::nothing, nullptr},
        {"a .bas", 6, Then::launched, "call qb /run C:\\WORK\\PROG.BAS"},
        {"a .doc", 7, Then::viewer, nullptr},
        {"roamerc.exe", 8, Then::nothing, nullptr},
        {"a name containing roamer.bat", 9, Then::nothing, nullptr},
    };
    for (const OpenCase& c : cases) {
        scenario::Machine m;
        ready_work(m);
        m.keys(downs(c.slot - 1) + "Enter snap after.png");
        scenario::Result r = start(m, m.drive('c') / "WORK");
        fs::path restart = m.drive('c') / "rmrstart.bat";
        std::string trace = m.trace();
        if (c.then == Then::launched) {
            EXPECT_EQ(r.exit_code, 0) << c.what << r.err;
            ASSERT_TRUE(fs::exists(restart)) << c.what;
            EXPECT_EQ(m.read(restart), restart_batch(c.command)) << c.what;
            EXPECT_LT(trace.find("closegraph"), trace.find("exit 0")) << c.what;
            continue;
        }
        EXPECT_EQ(r.exit_code, key_script_ended) << c.what << r.err;
        EXPECT_FALSE(fs::exists(restart)) << c.what;
        scenario::Snap s = m.snap("after.png");
        switch (c.then) {
        case Then::nothing: EXPECT_EQ(redraws(trace), 1) << c.what; break;
        case Then::relisted:
            // C:\ is drawn from x = 320 - 4 * 3.
            EXPECT_EQ(text_at(s, 308, 8, "C:\\", text, bar), "") << c.what;
            EXPECT_EQ(text_at(s, cell_x(0), cell_y(0), "ROAMER", text, bar), "") << c.what;
            break;
        case Then::viewer:
            EXPECT_EQ(text_at(s, 11, 8, "VUVADORAZA", text, bar), "") << c.what;
            EXPECT_EQ(text_at(s, 10, 29, "text", text, 0), "") << c.what;
            break;
        case Then::launched: break;
        }
    }
}

TEST(OpenAction, AProgramInTheRootIsJoinedWithOneBackslash) {
    scenario::Machine m;
    ready_machine(m);
    // C:\ lists ROAMER, then command.com and roamer.cfg; the name goes to
    // the batch in upper case.
    m.keys("Down Enter");
    scenario::Result r = start(m);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(m.read(m.drive('c') / "rmrstart.bat"), restart_batch("call C:\\COMMAND.COM"));
}

TEST(OpenAction, EnterOnAnEmptyListingDoesNothing) {
    scenario::Machine m;
    // C:\ lists ROAMER alone under *.exe; the empty D:\ then leaves slot 1
    // blanked to six spaces with ROAMER's attribute word 16 still in it.
    ready_machine(m, 10, 8, 0, "*.exe");
    m.map_drive('d');
    m.keys("d Right Enter Enter snap after.png");
    scenario::Result r = start(m);
    EXPECT_EQ(r.exit_code, key_script_ended) << r.err;
    EXPECT_EQ(redraws(m.trace()), 2); // the start and the drive change, nothing for Enter
    EXPECT_EQ(text_at(m.snap("after.png"), 308, 8, "D:\\", text, bar), "");
}

// The batch is written beside its place and renamed in: whatever stands in
// the way, a half-written batch never stands under the launcher's name.
TEST(RestartBatch, ReplacesWhatWasThereOrLeavesNothingAndGoesOn) {
    scenario::Machine m;
    ready_work(m);
    fs::path c = m.drive('c');
    m.write(c / "rmrstart.$$$", std::string(300, 'x'));
    m.write(c / "rmrstart.bat", "@echo off\r\necho an old batch that is longer than the new\r\n");
    m.keys("Down Down Down Enter");
    scenario::Result r = start(m, c / "WORK");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(m.read(c / "rmrstart.bat"), restart_batch("call C:\\WORK\\GO.BAT"));
    EXPECT_FALSE(fs::exists(c / "rmrstart.$$$"));
}

// Entries of a root named like the batch or its temporary file, any case.
int restart_entries(const fs::path& root) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        count += name.rfind("rmrstart.", 0) == 0;
    }
    return count;
}

TEST(RestartBatch, ThatCannotBeWrittenLeavesTheBrowserRunning) {
    // A directory where the batch or its temporary file would go: no file
    // can take its name.
    for (const char* blocker : {"RMRSTART.BAT", "RMRSTART.$$$"}) {
        scenario::Machine m;
        ready_work(m);
        fs::path c = m.drive('c');
        fs::create_directories(c / blocker);
        m.keys("F5 Down Down Down Enter snap after.png");
        scenario::Result r = start(m, c / "WORK");
        EXPECT_EQ(r.exit_code, key_script_ended) << blocker << r.err;
        EXPECT_TRUE(fs::is_directory(c / blocker)) << blocker;
        EXPECT_EQ(restart_entries(c), 1) << blocker; // the blocker alone
        EXPECT_FALSE(contains(m.trace(), "closegraph")) << blocker;
        // Listed and shown again, go.bat in lower case as before, in the
        // text colour F5 made (10 -> 11), which the settings file now holds.
        scenario::Snap s = m.snap("after.png");
        EXPECT_EQ(text_at(s, cell_x(0), cell_y(0), ".", 11, bar), "") << blocker;
        EXPECT_EQ(text_at(s, cell_x(3), cell_y(3), "go.bat", bar, 0), "") << blocker;
        EXPECT_EQ(m.read(c / "roamer.cfg"), settings_bytes(11, 8, 0, "*.*  ", 0, "C:\\ROAMER"))
            << blocker;
    }
}

} // namespace

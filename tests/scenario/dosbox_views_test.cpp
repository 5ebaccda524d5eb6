// A DOS program in DOSBox sees the machine as COMMAND.COM does: it starts in
// the same drive and directory, finds files by the machine's names on the
// whole way from the drive's root, sees only the machine's drives (our work
// folder at the highest free letter, DOSBox's own Z:), and what it creates,
// deletes or renames anywhere on the way reaches the real folders, also
// when its session was killed. WAYS.COM (tests/dos/ways.asm) prints a line
// for each word of its command tail.
//
// The machine's aliases: four characters of the name, '~', FNV-1a of the
// host name mod 36^3 in base 36: "some folder" 23783 = ICN, "my games"
// 38480 = TOW, "old ones" 8171 = 6AZ, "read me first.txt" 9433 = 7A1,
// "data file.dat" 15198 = BQ6, "saved game.sav" 34834 = QVM, "empty dir"
// 21713 = GR5, "c file.txt" 18182 = E12.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;

bool dosbox_installed() {
    return ::system("command -v dosbox > /dev/null 2>&1") == 0;
}

std::set<std::string> tree(const fs::path& top) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(top, error))
        names.insert(fs::relative(entry.path(), top).string());
    return names;
}

class DosboxViews : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
        m.keys("");
        m.set("programs", "dos_emulator = dosbox");
        m.map_drive('D');
        fs::create_directories(state_home());
        fs::permissions(state_home(), fs::perms::owner_all, fs::perm_options::replace);
    }
    fs::path state_home() const { return m.root() / "state"; }
    fs::path views() const { return state_home() / "roamer" / "views"; }
    // WAYS.COM in the host folder dir of drive D:.
    fs::path ways_in(const fs::path& dir) {
        fs::create_directories(m.drive('D') / dir);
        fs::copy_file(fs::path(ROAMER_DOS_TEST_PROGRAMS) / "WAYS.COM",
                      m.drive('D') / dir / "ways.com");
        return m.drive('D') / dir;
    }
    // A batch on C: that runs its lines from D:'s folder dos_dir.
    scenario::Result run_in(const std::string& dos_dir, const std::string& lines) {
        m.write(m.drive('C') / "T.BAT", "@echo off\r\nD:\r\ncd \\" + dos_dir + "\r\n" + lines);
        return m.run("COMMAND.COM", {"/C", "t"});
    }
    Machine m;
    scenario::EnvironmentVariable state_{"XDG_STATE_HOME", (m.root() / "state").string()};
};

// In a folder with a long name and two long-named folders deep, the
// program starts where COMMAND.COM is, reads ..\FILE and D:\PATH\FILE by
// our aliases, C:FILE in C:'s own current directory, does CD \ and sees
// C: and D:, the work folder at Y: (lastdrive is E:) and DOSBox's Z:.
TEST_F(DosboxViews, TheProgramStartsWhereCommandComIsWithOurNames) {
    struct Case {
        const char* host_dir;
        const char* dos_dir;
    };
    const Case cases[] = {{"games/some folder", "GAMES\\SOME~ICN"},
                          {"my games/old ones", "MYGA~TOW\\OLDO~6AZ"}};
    m.write(m.drive('C') / "sub" / "c file.txt", "IN C SUB\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host_dir);
        fs::path folder = ways_in(c.host_dir);
        m.write(folder.parent_path() / "read me first.txt", "ONE UP\r\n");
        m.write(folder / "data file.dat", "DATA HERE\r\n");
        std::string here = std::string("D:\\") + c.dos_dir;
        scenario::Result r =
            run_in(c.dos_dir, "cd C:\\SUB\r\nways P L T..\\READ~7A1.TXT T" + here +
                                  "\\DATA~BQ6.DAT TC:CFIL~E12.TXT C\\ P\r\ncd\r\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "P " + here +
                             "\nL CDYZ\nT ONE UP\nT DATA HERE\nT IN C SUB\nC OK\nP D:\\\n" + here +
                             "\n");
    }
    // Nothing is left of the views.
    EXPECT_EQ(tree(views()), std::set<std::string>{});
}

// Two long-named folders down, a file made or renamed at the drive's root
// is in the real folder afterwards, and one deleted there is gone from it.
TEST_F(DosboxViews, WhatItDoesTwoLevelsUpReachesTheRealFolder) {
    fs::path folder = ways_in("my games/old ones");
    m.write(m.drive('D') / "TOP.TXT", "top");
    m.write(m.drive('D') / "GONE.TXT", "bye");
    scenario::Result r =
        run_in("MYGA~TOW\\OLDO~6AZ",
               "ways M..\\..\\NEW.TXT O..\\..\\TOP.TXT N..\\..\\RENAMED.TXT D..\\..\\GONE.TXT\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "M OK\nN OK\nD OK\n");
    EXPECT_EQ(tree(m.drive('D')),
              (std::set<std::string>{"NEW.TXT", "RENAMED.TXT", "my games", "my games/old ones",
                                     "my games/old ones/ways.com"}));
    EXPECT_EQ(Machine::read(m.drive('D') / "NEW.TXT"), "MADE");
    EXPECT_EQ(Machine::read(m.drive('D') / "RENAMED.TXT"), "top");
}

// A save made as many programs make one: the new file written under a
// temporary name, the old one deleted, the new one renamed to its name.
// That name is our alias of a long host name, which the save keeps.
TEST_F(DosboxViews, ASaveByDelAndRenKeepsTheLongHostName) {
    fs::path folder = ways_in("games/some folder");
    m.write(folder / "saved game.sav", "old save");
    scenario::Result r =
        run_in("GAMES\\SOME~ICN", "ways MT.TMP DSAVE~QVM.SAV OT.TMP NSAVE~QVM.SAV\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "M OK\nD OK\nN OK\n");
    EXPECT_EQ(tree(folder), (std::set<std::string>{"saved game.sav", "ways.com"}));
    EXPECT_EQ(Machine::read(folder / "saved game.sav"), "MADE");
}

// RD of an empty folder at a level of the view removes the real one.
TEST_F(DosboxViews, RdOfAnEmptyFolderRemovesTheRealOne) {
    fs::path folder = ways_in("games/some folder");
    fs::create_directory(folder / "empty dir");
    fs::create_directory(m.drive('D') / "games" / "EMPTY");
    scenario::Result r = run_in("GAMES\\SOME~ICN", "ways REMPT~GR5 R..\\EMPTY\r\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "R OK\nR OK\n");
    EXPECT_EQ(tree(m.drive('D') / "games"),
              (std::set<std::string>{"some folder", "some folder/ways.com"}));
}

// A session killed while its program runs leaves its views in the state
// folder; the next session's sweep carries back what the program made and
// removes them.
TEST_F(DosboxViews, AViewLeftByAKilledSessionIsCarriedBackByTheSweep) {
    fs::path runtime = m.root() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    scenario::EnvironmentVariable runtime_dir("XDG_RUNTIME_DIR", runtime.string());
    fs::path folder = ways_in("games/some folder");
    m.write(m.drive('C') / "T.BAT", "@echo off\r\nD:\r\ncd \\GAMES\\SOME~ICN\r\n"
                                    "ways M..\\MADE.TXT MHERE.TXT H\r\n");
    m.keys("wait 100000 x");
    // Killed once the program has made its files in the view and waits.
    auto made = [&] {
        for (const std::string& name : tree(views()))
            if (name.ends_with("/HERE.TXT")) return true;
        return false;
    };
    scenario::Result r = m.run_killed_once(made, "COMMAND.COM", {"/C", "t"});
    EXPECT_EQ(r.exit_code, 128 + 9) << r.err;
    ASSERT_NE(tree(views()), std::set<std::string>{}); // left behind
    EXPECT_FALSE(fs::exists(folder / "HERE.TXT"));
    m.keys("");
    r = m.run("COMMAND.COM", {"/C", "echo next"});
    EXPECT_EQ(r.out, "next\n") << r.err;
    EXPECT_EQ(Machine::read(folder / "HERE.TXT"), "MADE");
    EXPECT_EQ(Machine::read(m.drive('D') / "games" / "MADE.TXT"), "MADE");
    EXPECT_EQ(tree(views()), std::set<std::string>{});
}

} // namespace

// Install and the start-up modes of ROAMERC.EXE, run headless.
#include <gtest/gtest.h>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;

// Compared with the whole of standard output, so one extra or missing newline in the program's
// report fails the test.
const std::string install_report = "\nFile ROAMER.BAT created and stored in the ROOT!\n\n"
                                   "Please type ROAMER [enter] at the prompt...\n";

// Builds the complete expected batch: drop a stale restart batch, start the browser, then run the
// restart batch if the session left one. `home` must end in a backslash because ROAMERC is
// appended directly: "C:\TOOLS\" gives "C:\TOOLS\ROAMERC". `drive` goes in as given, so pass it in
// lower case to match the file.
std::string launcher(char drive, const std::string& home, const char* switch_word) {
    std::string d(1, drive);
    return "@echo off\r\nif exist " + d + ":\\rmrstart.bat del " + d + ":\\rmrstart.bat\r\n" +
           home + "ROAMERC -NOBATCH " + switch_word + "\r\nif exist " + d + ":\\rmrstart.bat " + d +
           ":\\rmrstart\r\n";
}

// Starting without arguments is what installs, and the current directory becomes the home
// directory. The key script set here is empty, so a test that needs keys must call `keys` after
// this, not before.
scenario::Result install(scenario::Machine& m, const std::string& dir) {
    m.install_programs(dir);
    m.keys("");
    return m.run("ROAMERC.EXE", {}, m.drive('c') / dir);
}

TEST(Install, WritesTheSettingsFileAndTheLauncher) {
    scenario::Machine m;
    scenario::Result r = install(m, "TOOLS");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The length is explicit because the zero bytes would end a plain C string: 3 + 5 + 1 + 8 =
    // 17. The literal is split after the flag because C is a hex digit, and "\x00C" would be read
    // as the single byte 0C.
    EXPECT_EQ(r.out, install_report);
    // 0A 08 00, "*.*" and two blanks, the hidden flag 00, then the home directory.
    EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), std::string("\x0A\x08\x00*.*  \x00"
                                                               "C:\\TOOLS",
                                                               17));
    EXPECT_EQ(m.read(m.drive('c') / "roamer.bat"), launcher('c', "C:\\TOOLS\\", "-DOBRIXOLAN"));
    // Where `xattrs_kept` says no, the attribute checks are skipped and the test can still pass.
    if (xattrs_kept(m.drive('c'))) {
        EXPECT_EQ(dos_attributes(m.drive('c') / "roamer.cfg"), 0x02); // hidden alone
        // Tests the hidden bit alone, so other attribute bits on the launcher don't matter, while
        // the settings file must match exactly.
        EXPECT_EQ(dos_attributes(m.drive('c') / "roamer.bat") & 0x02, 0);
    }
    EXPECT_FALSE(contains(m.trace(), "initgraph"));
}

TEST(Install, FromARootDirectoryJoinsWithOneBackslash) {
    scenario::Machine m;
    m.install_programs("ROAMER");
    m.keys("");
    // Runs from the root although the programs were put in ROAMER: the current directory is what
    // gets recorded as home.
    scenario::Result r = m.run("ROAMERC.EXE", {}, m.drive('c'));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), std::string("\x0A\x08\x00*.*  \x00"
                                                               "C:\\",
                                                               12));
    // "C:\" already ends in a backslash, so the command must be C:\ROAMERC, with no second one
    // added.
    EXPECT_EQ(m.read(m.drive('c') / "roamer.bat"), launcher('c', "C:\\", "-DOBRIXOLAN"));
}

TEST(Install, AgainFromElsewhereReplacesTheHomeDirectory) {
    scenario::Machine m;
    m.install_programs("OLD");
    // Every old value differs from the install defaults, so the comparison below also proves that
    // colours, filter and hidden flag are reset, not just the home directory.
    m.write(m.drive('c') / "roamer.cfg", settings_bytes(1, 2, 3, "*.exe", 1, "C:\\OLD"));
    // Read-only, so an install that simply opened the old file for writing could be turned away.
    std::filesystem::permissions(m.drive('c') / "roamer.cfg", std::filesystem::perms::owner_read);
    scenario::Result r = install(m, "NEW");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), std::string("\x0A\x08\x00*.*  \x00"
                                                               "C:\\NEW",
                                                               15));
}

TEST(Install, SaysSoWhenTheLauncherCannotBeWritten) {
    // A directory of that name: it exists, cannot be deleted or opened.
    scenario::Machine m;
    std::filesystem::create_directories(m.drive('c') / "roamer.bat");
    scenario::Result r = install(m, "ROAMER");
    EXPECT_EQ(r.exit_code, 1);
    // The full output again: the success report must not follow the failure message.
    EXPECT_EQ(r.out, "\nROAMER.BAT could not be created in the ROOT!\n\n");
}

TEST(Install, IsRefusedOnTheRemovableDrives) {
    for (char letter : {'a', 'b'}) {
        scenario::Machine m;
        m.install_programs("ROAMER");
        m.map_drive(letter);
        m.keys("");
        scenario::Result r = m.run("ROAMERC.EXE", {}, m.drive(letter));
        EXPECT_EQ(r.exit_code, 1) << letter;
        EXPECT_EQ(r.out, std::string("\nPlease do not install ROAMERC.EXE on drive ") +
                             char(std::toupper(letter)) +
                             ".\n\nInstead, install ROAMER on a non-removable disk...\n");
        // The refusal has to come before anything is written, and the next check shows that C:
        // isn't used as a substitute.
        EXPECT_TRUE(std::filesystem::is_empty(m.drive(letter))) << letter;
        EXPECT_FALSE(std::filesystem::exists(m.drive('c') / "roamer.cfg"));
    }
}

// The switch is matched as a case-sensitive substring of the second argument, the first argument
// is ignored, and a third one rules a first start out.
TEST(StartModes, OnlyTwoArgumentsWithTheSwitchInTheSecondMakeAFirstStart) {
    struct Case {
        std::vector<std::string> args;
        bool first_start;
    } cases[] = {
        {{"-NOBATCH", "-DOBRIXOLAN"}, true},
        {{"anything", "x-DOBRIXOLANy"}, true},
        {{"-NOBATCH"}, false},
        {{"-NOBATCH", "-DOBRIXOLAN", "3rd"}, false},
        {{"-NOBATCH", "-dobrixolan"}, false},
        {{"-DOBRIXOLAN", "-NOBATCH"}, false},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        // A fresh install per case puts -DOBRIXOLAN back in the launcher, so finding -NOBRIXOLAN
        // afterwards proves that this run changed it.
        ASSERT_EQ(install(m, "ROAMER").exit_code, 0);
        scenario::Result r = m.run("ROAMERC.EXE", c.args);
        std::string shown = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        // The empty script left by `install` ends the run once a key is wanted, so this code means
        // the browser got as far as reading keys.
        EXPECT_EQ(r.exit_code, key_script_ended) << shown << r.err;
        EXPECT_EQ(m.read(m.drive('c') / "roamer.bat"),
                  launcher('c', "C:\\ROAMER\\", c.first_start ? "-NOBRIXOLAN" : "-DOBRIXOLAN"))
            << shown;
        std::string trace = m.trace();
        EXPECT_TRUE(contains(trace, "initgraph 0")) << shown;
        if (c.first_start)
            EXPECT_TRUE(contains(trace, "spawnv C:\\ROAMER\\brixolan.exe /fad /w7")) << shown;
        else
            EXPECT_FALSE(contains(trace, "spawnv")) << shown;
    }
}

TEST(StartModes, TheFirstStartWaitsForTheCompanionBeforeTheScreen) {
    scenario::Machine m;
    ASSERT_EQ(install(m, "ROAMER").exit_code, 0);
    std::filesystem::path mark = m.root() / "companion.txt";
    // Replaces the companion with a shell script that records its arguments, which shows it really
    // ran and not just that a spawn was traced.
    m.write(m.drive('c') / "ROAMER" / "brixolan.exe",
            "#!/bin/sh\necho \"$@\" > '" + mark.string() + "'\n", true);
    scenario::Result r = m.run("ROAMERC.EXE", {"-NOBATCH", "-DOBRIXOLAN"});
    EXPECT_EQ(r.exit_code, key_script_ended) << r.err;
    EXPECT_EQ(m.read(mark), "/fad /w7\n");
    std::string trace = m.trace();
    // If spawnv is missing, `find` gives npos, the largest value, and the comparison fails.
    EXPECT_LT(trace.find("spawnv"), trace.find("initgraph"));
}

TEST(StartModes, TheLauncherMakesTheFirstStartAndTheBrowserComesUp) {
    scenario::Machine m;
    ASSERT_EQ(install(m, "ROAMER").exit_code, 0);
    // Must follow `install`, which would overwrite this script with an empty one.
    m.keys("snap a.png");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "ROAMER"});
    EXPECT_EQ(r.exit_code, key_script_ended) << r.out << r.err;
    // The launcher is rewritten while COMMAND.COM is still running it. Both switches are 11
    // characters long, so the line after them keeps its place in the file.
    EXPECT_EQ(m.read(m.drive('c') / "roamer.bat"), launcher('c', "C:\\ROAMER\\", "-NOBRIXOLAN"));
    EXPECT_TRUE(contains(m.trace(), "ROAMERC.EXE spawnv C:\\ROAMER\\brixolan.exe /fad /w7"));
    // The browser of C:\ (its title "C:\" at x = 320 - 4 * 3) in the install colours.
    EXPECT_EQ(text_at(m.snap("a.png"), 308, 8, "C:\\", 10, 8), "");
}

TEST(GraphicsStart, NeedsTwoHundredSixtyNineThousandBytes) {
    struct Case {
        const char* memory;
        int exit_code;
    } cases[] = {{"memory = 268999", 1}, {"memory = 269000", key_script_ended}};
    for (const Case& c : cases) {
        scenario::Machine m;
        ready_machine(m);
        m.set("machine", c.memory);
        m.keys("");
        scenario::Result r = start(m);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.memory << r.err;
        if (c.exit_code == 1) {
            EXPECT_EQ(r.out, "\nNot enough memory! (262 Kb needed).\n\n"
                             "Remove SHELL'S or TSR'S (if any) and restart ROAMER...\n\n");
            // The memory check comes before the graphics start, so a refused run never switches
            // the screen.
            EXPECT_FALSE(contains(m.trace(), "initgraph"));
        } else {
            EXPECT_TRUE(contains(m.trace(), "initgraph 0"));
        }
    }
}

TEST(GraphicsStart, AFailedFirstStartLeavesTheOrdinaryLauncher) {
    scenario::Machine m;
    ASSERT_EQ(install(m, "ROAMER").exit_code, 0);
    // Set after the install, so the shortage affects the first start alone.
    m.set("machine", "memory = 1000");
    scenario::Result r = m.run("ROAMERC.EXE", {"-NOBATCH", "-DOBRIXOLAN"});
    EXPECT_EQ(r.exit_code, 1);
    // The switch is changed before the memory check ends the run, so the next launch is an
    // ordinary start even though this one failed.
    EXPECT_EQ(m.read(m.drive('c') / "roamer.bat"), launcher('c', "C:\\ROAMER\\", "-NOBRIXOLAN"));
}

TEST(GraphicsStart, AMissingDriverFileIsExplained) {
    scenario::Machine m;
    ready_machine(m);
    std::filesystem::remove(m.drive('c') / "ROAMER" / "EGAVGA.BGI");
    m.keys("");
    scenario::Result r = start(m);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\nDevice driver file not found (EGAVGA.BGI)\n\n"
                     "Make sure EGAVGA.BGI is in the ROAMER directory!\n\n"
                     "If this is the case, then the path to ROAMER is not correct.\n"
                     "Please change to the ROAMER-directory and type ROAMERC [enter].\n\n"
                     "This should do the trick!\n\n");
    // Unlike the memory failure, this one comes from initgraph itself: -3 is the BGI code for a
    // driver file that was not found.
    EXPECT_TRUE(contains(m.trace(), "initgraph -3"));
}

} // namespace

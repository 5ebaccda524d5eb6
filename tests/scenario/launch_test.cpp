// The whole launch cycle on one headless machine: install, the launcher
// batch, a program run through the restart batch, ROAMER again, and quit.
#include <gtest/gtest.h>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;

// Records where it ran and with what, and keeps copies of the two batch
// files as they are while it runs (the launcher deletes the restart batch
// when it starts again).
std::string play_script(const fs::path& record, const fs::path& c, const fs::path& copies) {
    return "#!/bin/sh\necho \"$(pwd) [$*]\" > '" + record.string() + "'\ncp '" +
           (c / "rmrstart.bat").string() + "' '" + (copies / "rmrstart.bat").string() + "'\ncp '" +
           (c / "roamer.bat").string() + "' '" + (copies / "roamer.bat").string() + "'\n";
}

std::string companion_script(const fs::path& record) {
    return "#!/bin/sh\necho \"$*\" >> '" + record.string() + "'\n";
}

TEST(LaunchCycle, InstallLaunchRestartAndQuit) {
    scenario::Machine m;
    m.install_programs("ROAMER");
    fs::path c = m.drive('c');
    fs::path played = m.root() / "played.txt", copies = m.root() / "copies";
    fs::create_directories(copies);
    fs::path companion_record = m.root() / "companion.txt";
    m.write(c / "ROAMER" / "brixolan.exe", companion_script(companion_record), true);
    m.write(c / "GAMES" / "PLAY.EXE", play_script(played, c, copies), true);

    m.keys("");
    scenario::Result install = m.run("ROAMERC.EXE", {}, c / "ROAMER");
    ASSERT_EQ(install.exit_code, 0) << install.err;
    const std::string installed_launcher = m.read(c / "roamer.bat");
    ASSERT_NE(installed_launcher.find("-DOBRIXOLAN"), std::string::npos);

    // C:\ lists GAMES, ROAMER, then the files; GAMES lists ".", "..",
    // play.exe. F5 before the launch (text colour 10 -> 11) shows that the
    // restart batch saves the colours; F7 after it (background 0 -> 1) that
    // the quit does.
    m.keys("F5 Enter Down Down Enter  # ROAMER: a colour, into GAMES, launch play.exe\n"
           "Space                     # the restart batch's pause\n"
           "snap games.png F7 Esc y   # ROAMER again, a colour, quit\n");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "ROAMER"});
    EXPECT_EQ(r.exit_code, 0) << r.err;

    // The first start rewrote line 3 and ran the companion once.
    EXPECT_EQ(m.read(companion_record), "/fad /w7\n");
    std::string running_launcher = installed_launcher;
    running_launcher.replace(running_launcher.find("-DOBRIXOLAN"), 11, "-NOBRIXOLAN");
    EXPECT_EQ(m.read(copies / "roamer.bat"), running_launcher);
    EXPECT_EQ(m.read(copies / "rmrstart.bat"),
              "@echo off\r\ncall C:\\GAMES\\PLAY.EXE\r\necho.\r\npause\r\nroamer\r\n");
    EXPECT_EQ(m.read(played), (c / "GAMES").string() + " []\n");
    EXPECT_TRUE(contains(r.out, "Press any key to continue . . ."));
    EXPECT_FALSE(fs::exists(c / "rmrstart.bat"));

    // ROAMER again, in the directory the session kept, in the saved colours.
    scenario::Snap games = m.snap("games.png");
    EXPECT_EQ(text_at(games, 320 - 4 * 8, 8, "C:\\GAMES", 11, 8), "");
    EXPECT_EQ(text_at(games, cell_x(0), cell_y(0), ".", 11, 8), "");
    EXPECT_EQ(text_at(games, cell_x(2), cell_y(2), "play.exe", 8, 0), "");

    EXPECT_EQ(m.read(c / "roamer.cfg"), settings_bytes(11, 8, 1, "*.*  ", 0, "C:\\ROAMER"));
    EXPECT_EQ(m.read(c / "roamer.bat"), installed_launcher);

    // The farewell: the wide listing of C:\GAMES, then the virtual clock.
    EXPECT_TRUE(contains(r.out, " Directory of C:\\GAMES\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "PLAY.EXE")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n Time: 09:05.\n Date: 03-07-1996.\n\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " Thanks for using ROAMER!")) << r.out;

    // Two starts of ROAMER, one companion, one launch, one farewell.
    std::string trace = m.trace();
    EXPECT_TRUE(contains(trace, "ROAMERC.EXE spawnv C:\\ROAMER\\brixolan.exe /fad /w7"));
    EXPECT_TRUE(contains(trace, "ROAMERC.EXE system cls\n"));
    EXPECT_TRUE(contains(trace, "ROAMERC.EXE system \"dir /w\"\n")) << trace;
}

// A DOS program launched from ROAMER on a host without DOSBox: the line
// says what to install, the restart batch goes on to its pause and ROAMER.
TEST(LaunchCycle, ADosProgramWithoutDosboxSaysHowToGetIt) {
    scenario::Machine m;
    m.install_programs("ROAMER");
    m.set("programs", "dos_emulator = dosbox");
    fs::path c = m.drive('c');
    m.write(c / "GAMES" / "HELLO.COM", "\xcd\x20"); // int 20h: a DOS program that ends
    m.keys("");
    ASSERT_EQ(m.run("ROAMERC.EXE", {}, c / "ROAMER").exit_code, 0);
    const char* saved = std::getenv("PATH");
    std::string old = saved ? saved : "";
    ::setenv("PATH", "/nonexistent", 1);
    m.keys("Enter Down Down Enter Space Esc y");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "ROAMER"});
    ::setenv("PATH", old.c_str(), 1);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Cannot run C:\\GAMES\\HELLO.COM: DOSBox is not installed (apt "
                                "install dosbox), or set dos_emulator in the machine file\n\n"
                                "Press any key to continue . . ."))
        << r.out;
    EXPECT_TRUE(contains(r.out, " Thanks for using ROAMER!")) << r.out;
}

} // namespace

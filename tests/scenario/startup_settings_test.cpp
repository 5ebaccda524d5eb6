// The settings file as a start finds and reads it, run headless.
#include <gtest/gtest.h>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;
namespace fs = std::filesystem;

// The title bar's row 6 lies between the frame (rows 0-4) and the text
// (rows 8-15): it shows the bar colour alone.
int title_bar_colour(const scenario::Snap& s) {
    return s.at(200, 6);
}

TEST(SettingsSearch, NoFileOnAnyDriveIsReported) {
    scenario::Machine m;
    m.install_programs("ROAMER");
    m.map_drive('d');
    m.keys("");
    scenario::Result r = start(m);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "\nROAMERC.EXE could not find it's configuration file.\n\n"
                     "There is only one cause which could generate this error:\n\n"
                     "YOU DELETED THE CONFIGURATION FILE! (well, someone did).\n\n"
                     "Please change to the ROAMER-directory and type ROAMERC [enter].\n\n");
}

TEST(SettingsSearch, TheFirstDriveFromCUpWins) {
    struct Case {
        const char* what;
        bool on_c, on_e;
        int bar_shown;
        char launcher_drive;
    } cases[] = {
        {"C: and E:", true, true, 1, 'c'},
        {"E: alone", false, true, 4, 'e'},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        m.install_programs("ROAMER");
        m.map_drive('d');
        m.map_drive('e');
        m.set("drives", "lastdrive = E");
        if (c.on_c)
            m.write(m.drive('c') / "roamer.cfg",
                    settings_bytes(10, 1, 0, "*.*  ", 0, "C:\\ROAMER"));
        if (c.on_e)
            m.write(m.drive('e') / "roamer.cfg",
                    settings_bytes(10, 4, 0, "*.*  ", 0, "C:\\ROAMER"));
        m.keys("snap a.png");
        scenario::Result r = m.run("ROAMERC.EXE", {"-NOBATCH", "-DOBRIXOLAN"});
        EXPECT_EQ(r.exit_code, key_script_ended) << c.what << r.err;
        EXPECT_EQ(title_bar_colour(m.snap("a.png")), c.bar_shown) << c.what;
        // The first start rewrites the launcher in the settings drive's root.
        std::string d(1, c.launcher_drive);
        EXPECT_EQ(m.read(m.drive(c.launcher_drive) / "roamer.bat"),
                  "@echo off\r\nif exist " + d + ":\\rmrstart.bat del " + d +
                      ":\\rmrstart.bat\r\nC:\\ROAMER\\ROAMERC -NOBATCH -NOBRIXOLAN\r\nif exist " +
                      d + ":\\rmrstart.bat " + d + ":\\rmrstart\r\n")
            << c.what;
        char other = c.launcher_drive == 'c' ? 'e' : 'c';
        EXPECT_FALSE(fs::exists(m.drive(other) / "roamer.bat")) << c.what;
    }
}

TEST(SettingsSearch, AReadOnlyFileIsMadeWritable) {
    scenario::Machine m;
    ready_machine(m);
    fs::path cfg = m.drive('c') / "roamer.cfg";
    fs::permissions(cfg, fs::perms::owner_read | fs::perms::group_read);
    m.keys("");
    EXPECT_EQ(start(m).exit_code, key_script_ended);
    EXPECT_NE(fs::status(cfg).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(SettingsRead, ColoursAndFilterComeFromTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
        int text, bar;
    } cases[] = {
        {"whole file", settings_bytes(14, 1, 0, "*.*  ", 0, "C:\\ROAMER"), 14, 1},
        // Two bytes only: the rest takes the install values, and with no home
        // directory the driver is looked for in the current directory.
        {"damaged: two bytes", std::string("\x0E\x01", 2), 14, 1},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        m.install_programs("ROAMER");
        m.write(m.drive('c') / "roamer.cfg", c.bytes);
        m.keys("snap a.png");
        scenario::Result r = start(m, m.drive('c') / "ROAMER");
        ASSERT_EQ(r.exit_code, key_script_ended) << c.what << r.out << r.err;
        scenario::Snap s = m.snap("a.png");
        EXPECT_EQ(title_bar_colour(s), c.bar) << c.what;
        EXPECT_EQ(text_at(s, 11, 8, "ROAMER", c.text, c.bar), "") << c.what;
        EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), c.bytes) << c.what; // nothing written
    }
}

TEST(SettingsRead, StaleFilterBytesSelectLikeTheirWildcard) {
    // "*.*xe" left from an earlier "*.exe": the '*' fills the extension.
    scenario::Machine m;
    ready_machine(m, 10, 8, 0, "*.*xe");
    fs::path list = m.drive('c') / "LIST";
    m.write(list / "a.txt", "");
    m.write(list / "b.exe", "");
    m.keys("snap a.png");
    ASSERT_EQ(start(m, list).exit_code, key_script_ended);
    scenario::Snap s = m.snap("a.png");
    // Slots 1 and 2 are "." and "..", slot 3 a.txt at (12, 60), slot 4 at (12, 75).
    EXPECT_EQ(text_at(s, 12, 60, "a.txt", 8, 0), "");
    EXPECT_EQ(text_at(s, 12, 75, "b.exe", 8, 0), "");
}

} // namespace

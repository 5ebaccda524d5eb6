// Install writes on the current drive, while every later start reads the
// first settings file from C: up and writes its batch files beside it.
#include <gtest/gtest.h>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;
namespace fs = std::filesystem;

TEST(InstallDrive, AnInstallOnDLeavesTheFileOnCInCharge) {
    scenario::Machine m;
    ready_machine(m); // C:\roamer.cfg, home C:\ROAMER
    std::string on_c = m.read(m.drive('c') / "roamer.cfg");
    fs::path tools = m.map_drive('D') / "TOOLS";
    fs::create_directories(tools);
    m.keys("");
    ASSERT_EQ(m.run("ROAMERC.EXE", {}, tools).exit_code, 0);
    // Install's files went to D:'s root, with D:'s letter in the launcher.
    EXPECT_EQ(m.read(m.drive('d') / "roamer.cfg"), std::string("\x0A\x08\x00*.*  \x00"
                                                               "D:\\TOOLS",
                                                               17));
    std::string launcher_on_d = m.read(m.drive('d') / "roamer.bat");
    EXPECT_TRUE(contains(launcher_on_d, "if exist d:\\rmrstart.bat d:\\rmrstart\r\n"));
    // A first start from D: finds C:'s file: its home directory starts the
    // graphics, and the launcher it rewrites is C:'s, not the new one on D:.
    m.keys("");
    ASSERT_EQ(m.run("ROAMERC.EXE", {"-NOBATCH", "-DOBRIXOLAN"}, tools).exit_code, key_script_ended);
    EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), on_c);
    EXPECT_TRUE(contains(m.read(m.drive('c') / "roamer.bat"),
                         "C:\\ROAMER\\ROAMERC -NOBATCH -NOBRIXOLAN\r\n"));
    EXPECT_EQ(m.read(m.drive('d') / "roamer.bat"), launcher_on_d);
    EXPECT_TRUE(contains(m.trace(), "spawnv C:\\ROAMER\\brixolan.exe /fad /w7")) << m.trace();
}

} // namespace

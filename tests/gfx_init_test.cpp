// Entering graphics: the driver file's checks, the order of initgraph's
// error codes, the far memory the driver holds, and the error texts.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/display/bgi_format.h"
#include "platform/dos/farmem.h"
#include "platform/dos_calls.h"
#include "platform/gfx.h"
#include "platform/gfx/internal.h"
#include "platform/gfx/view.h"
#include "platform/session/machine.h"
#include "platform/session/trace.h"
#include "tests/drive_fixture.h"

namespace {

// Checks how graphics mode is entered, mostly through `initgraph` on emulated DOS drives that each
// case fills with a good, damaged or missing driver file. `start` goes through the whole entry and
// collects the result code, while `read` hands bytes straight to the file parser. Together the
// cases pin the order of the checks: driver and mode first, then the file, then far memory, then
// the display. `machine::config` and the pending graphics result are shared process state, so the
// fixture sets or clears them around each case.
std::string real_driver_bytes() {
    std::ifstream in(ROAMER_DIR "/EGAVGA.BGI", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GfxInitTest : public file_tests::Drives {
  protected:
    void SetUp() override {
        machine::config.headless = true; // the display that needs no window
        machine::config.memory = 600000;
    }
    // Leaves no graphics state for the next case: an open screen is closed, and reading the result
    // resets a code that a failed start left pending.
    void TearDown() override {
        if (gfx::graphics_on()) gfx::closegraph();
        gfx::graphresult();
        Drives::TearDown();
    }
    // `driver` and `mode` are by-value copies, so `initgraph` gets pointers to locals and the
    // caller's values stay untouched. Reading the result also resets it, so each call reports only
    // its own outcome.
    int start(const char* directory, int driver = gfx::VGA, int mode = gfx::VGAMED) {
        gfx::initgraph(&driver, &mode, directory);
        return gfx::graphresult();
    }
    // Bypasses `initgraph`, so the code returned comes from the file's content alone, whatever the
    // memory or display settings.
    int read(const std::string& bytes) {
        put("DRIVER.BIN", bytes);
        gfx::internal::DriverData driver;
        return gfx::internal::read_driver_file(host("DRIVER.BIN").string(), driver);
    }
};

TEST_F(GfxInitTest, GrapherrormsgTexts) {
    // Codes other than `grOk` are plain numbers, which ties each text to its numeric value and not
    // just to a constant's name.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {gfx::grOk, "No error"},
        {-2, "Graphics hardware not detected"},
        {-3, "Device driver file not found (EGAVGA.BGI)"},
        {-4, "Invalid device driver file (EGAVGA.BGI)"},
        {-5, "Not enough memory to load driver"},
        {-10, "Invalid graphics mode for selected driver"},
        {-18, "Invalid File Version Number"},
    };
    for (const auto& c : cases) EXPECT_STREQ(gfx::grapherrormsg(c.code), c.text) << c.code;
}

TEST_F(GfxInitTest, OtherDriverOrModeIsRefusedBeforeTheFileIsLookedFor) {
    // A good driver is in place, so a refusal below can only come from the driver and mode pair.
    put("EGAVGA.BGI", real_driver_bytes());
    const int pairs[][2] = {{gfx::VGA, 2}, {gfx::VGA, 0}, {3, gfx::VGAMED}, {0, 0}};
    for (const auto& [driver, mode] : pairs) {
        EXPECT_EQ(start("C:\\", driver, mode), gfx::grInvalidMode) << driver << "," << mode;
        EXPECT_EQ(gfx::graphresult(), gfx::grOk); // reading the result resets it
        EXPECT_FALSE(gfx::graphics_on());
    }
    // Nothing can be found on this path, so `grInvalidMode` instead of `grFileNotFound` shows that
    // the pair is checked first.
    EXPECT_EQ(start("Q:\\NOWHERE", gfx::VGA, 2), gfx::grInvalidMode);
}

TEST_F(GfxInitTest, DriverFileChecksInOrder) {
    const std::string good = real_driver_bytes();
    // The cut copies below count as too short only if the file starts at its full size, so the
    // case stops here otherwise.
    ASSERT_EQ(good.size(), bgi::file_size);
    std::string wrong_magic = good;
    wrong_magic[0] = 'X';
    std::string version_2 = good;
    version_2[bgi::version_offset] = 2;
    const std::string magic_only = good.substr(0, bgi::version_offset + 4);
    EXPECT_EQ(read(good), gfx::grOk);
    EXPECT_EQ(read(""), gfx::grInvalidDriver);
    EXPECT_EQ(read("RMR"), gfx::grInvalidDriver);
    EXPECT_EQ(read(wrong_magic), gfx::grInvalidDriver);
    EXPECT_EQ(read(version_2), gfx::grInvalidVersion);
    EXPECT_EQ(read(version_2.substr(0, 12)), gfx::grInvalidVersion); // version before size
    EXPECT_EQ(read(magic_only), gfx::grInvalidDriver);
    // A single missing byte is enough for refusal, even with magic and version intact.
    EXPECT_EQ(read(good.substr(0, good.size() - 1)), gfx::grInvalidDriver);
    gfx::internal::DriverData driver;
    EXPECT_EQ(gfx::internal::read_driver_file(host("MISSING.BGI").string(), driver),
              gfx::grFileNotFound);
}

TEST_F(GfxInitTest, DriverFileFoundWithoutCaseInTheGivenOrCurrentDirectory) {
    std::filesystem::create_directories(host("roamer"));
    // Stored in lower case but asked for in upper case, so a host with case-sensitive names finds
    // it only if the lookup ignores case.
    put("roamer/egavga.bgi", real_driver_bytes());
    std::filesystem::create_directories(host("EMPTY"));
    EXPECT_EQ(start("C:\\ROAMER"), gfx::grOk);
    gfx::closegraph();
    EXPECT_EQ(start("c:\\roamer\\"), gfx::grOk);
    gfx::closegraph();
    // Index 2 is drive C, counting A as 0; the entry has no drive letter or leading backslash. An
    // empty directory argument then resolves to it.
    machine::state.cwd[2] = "ROAMER";
    EXPECT_EQ(start(""), gfx::grOk);
    gfx::closegraph();
    EXPECT_EQ(start("C:\\EMPTY"), gfx::grFileNotFound);
    EXPECT_EQ(start("C:\\NOSUCH"), gfx::grFileNotFound);
    EXPECT_EQ(start("C:\\ROAMER\\EGAVGA.BGI"), gfx::grFileNotFound); // a file is no directory
    EXPECT_EQ(start("Q:\\"), gfx::grFileNotFound);                   // unmapped drive
    std::filesystem::create_directories(host("EMPTY/EGAVGA.BGI"));
    EXPECT_EQ(start("C:\\EMPTY"), gfx::grFileNotFound) << "a directory of that name is no file";
}

TEST_F(GfxInitTest, BadFileIsReportedBeforeMemoryAndMemoryBeforeTheDisplay) {
    std::string version_2 = real_driver_bytes();
    version_2[bgi::version_offset] = 2;
    put("EGAVGA.BGI", version_2);
    machine::config.memory = 10; // too little as well: the file's fault comes first
    EXPECT_EQ(start("C:\\"), gfx::grInvalidVersion);

    put("EGAVGA.BGI", real_driver_bytes());
    // One byte short of the driver's size, the largest amount that must still fail.
    machine::config.memory = bgi::file_size - 1;
    machine::config.headless = false; // and no display either: memory comes first
    EXPECT_EQ(start("C:\\"), gfx::grNoLoadMem);
    EXPECT_EQ(dos::farcoreleft(), bgi::file_size - 1); // nothing kept
    EXPECT_FALSE(gfx::graphics_on());
}

TEST_F(GfxInitTest, DriverHoldsItsSizeOfFarMemoryWhileGraphicsAreOn) {
    put("EGAVGA.BGI", real_driver_bytes());
    machine::config.memory = bgi::file_size; // exactly enough
    EXPECT_EQ(start("C:\\"), gfx::grOk);
    EXPECT_TRUE(gfx::graphics_on());
    EXPECT_EQ(dos::farcoreleft(), 0u);
    gfx::closegraph();
    EXPECT_FALSE(gfx::graphics_on());
    EXPECT_EQ(dos::farcoreleft(), bgi::file_size);
}

TEST_F(GfxInitTest, InitgraphStartsClearedWithTheDefaults) {
    put("EGAVGA.BGI", real_driver_bytes());
    // Dirties the hidden page and the background beforehand, so the zeros read after the start
    // must come from `initgraph` itself.
    gfx::internal::pages()[1][5][5] = 3;
    gfx::setbkcolor(4);
    ASSERT_EQ(start("C:\\"), gfx::grOk);
    EXPECT_EQ(gfx::getpixel_on_page(1, 5, 5), 0);
    EXPECT_EQ(gfx::visual_page(), 0);
    EXPECT_EQ(gfx::background_colour(), 0);
    // Line and bar each cover one pixel, side by side, so the default drawing and fill colours can
    // be read separately.
    gfx::line(0, 0, 0, 0); // colour 15
    gfx::bar(1, 0, 1, 0);  // fill 15
    EXPECT_EQ(gfx::getpixel_on_page(0, 0, 0), 15);
    EXPECT_EQ(gfx::getpixel_on_page(0, 1, 0), 15);
    EXPECT_EQ(std::memcmp(gfx::palette_rgb(), bgi::standard_palette, bgi::palette_bytes), 0);
}

TEST_F(GfxInitTest, PageChangesAndGraphicsAreTraced) {
    // In a child process: the trace stays open for the rest of a process.
    put("EGAVGA.BGI", real_driver_bytes());
    const std::string trace = (root() / "trace.log").string();
    // The child's changes to configuration and graphics never reach this process; only the trace
    // file does. `_Exit` runs no exit handlers, so the trace cannot depend on them to be written
    // out.
    EXPECT_EXIT(
        {
            machine::config.trace = trace;
            machine::trace_open("ROAMERC.EXE");
            start("C:\\NOSUCH");
            start("C:\\");
            gfx::setactivepage(1);
            gfx::setvisualpage(1);
            gfx::closegraph();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    // The whole text is compared, so an extra line fails too: the `graphresult` call inside
    // `start` must leave no trace. The -3 comes from the missing directory.
    EXPECT_EQ(text.str(), "ROAMERC.EXE initgraph -3\n"
                          "ROAMERC.EXE initgraph 0\n"
                          "ROAMERC.EXE setactivepage 1\n"
                          "ROAMERC.EXE setvisualpage 1\n"
                          "ROAMERC.EXE closegraph\n");
}

} // namespace

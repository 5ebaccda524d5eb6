// The launcher batch rewritten on the machine's own drives: whole or not at
// all, never half a batch in its place.
#include "control/launcher.h"
#include "control/settings.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "tests/support/temp_drives.h"
#include "tests/support/write_faults.h"

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string launcher(const char* brixolan_switch) {
    return std::string("@echo off\r\nif exist c:\\rmrstart.bat del c:\\rmrstart.bat\r\n"
                       "C:\\TOOLS\\ROAMERC -NOBATCH ") +
           brixolan_switch + "\r\nif exist c:\\rmrstart.bat c:\\rmrstart\r\n";
}

void settings_on_c() {
    settings.settings_drive = 0;
    std::strcpy(settings.home_dir, "C:\\TOOLS");
}

TEST(LauncherBatch, ARewriteReplacesTheFileWhole) {
    testsupport::TempDrives drives;
    fs::path bat = drives.file('c', "roamer.bat", launcher("-DOBRIXOLAN"));
    drives.file('c', "roamer.$$$", std::string(200, 'x')); // a leftover spare
    settings_on_c();
    fs::path old_link = drives.root() / "old-roamer.bat";
    fs::create_hard_link(bat, old_link);
    write_launcher_batch(launcher_first_start);
    EXPECT_EQ(bytes_of(bat), launcher("-NOBRIXOLAN"));
    // A new file renamed in: a reader that reopens it by name finds the
    // same bytes at the same offsets.
    EXPECT_EQ(bytes_of(old_link), launcher("-DOBRIXOLAN"));
    EXPECT_FALSE(fs::exists(drives.host('c') / "roamer.$$$"));
    write_launcher_batch(launcher_quit);
    EXPECT_EQ(bytes_of(bat), launcher("-DOBRIXOLAN"));
}

TEST(LauncherBatch, AWriteThatFailsLeavesTheOldBatch) {
    testsupport::TempDrives drives;
    fs::path bat = drives.file('c', "roamer.bat", launcher("-DOBRIXOLAN"));
    settings_on_c();
    {
        // Every write past byte 60 fails: line 3 would be cut off.
        write_faults::FileSizeLimit limit(60);
        write_launcher_batch(launcher_first_start);
    }
    EXPECT_EQ(bytes_of(bat), launcher("-DOBRIXOLAN"));
    EXPECT_FALSE(fs::exists(drives.host('c') / "roamer.$$$"));
}

TEST(LauncherBatch, AnUnchangeableBatchKeepsItsBytes) {
    testsupport::TempDrives drives;
    fs::path bat = drives.file('c', "roamer.bat", launcher("-DOBRIXOLAN"));
    settings_on_c();
    write_faults::Immutable frozen(bat);
    if (!frozen.held()) GTEST_SKIP() << "no immutable flag here";
    write_launcher_batch(launcher_first_start);
    EXPECT_EQ(bytes_of(bat), launcher("-DOBRIXOLAN"));
    EXPECT_FALSE(fs::exists(drives.host('c') / "roamer.$$$"));
}

} // namespace

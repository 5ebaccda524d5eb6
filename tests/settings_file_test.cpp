// The settings file on the machine's own drives: the search from C: up, the
// in-place rewrite through the machine's streams, the attributes after it.
#include "control/settings.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "platform/dos.h"
#include "platform/dos/attributes.h"
#include "tests/support/temp_drives.h"
#include "tests/support/write_faults.h"

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

const std::string tools_file("\x0A\x08\x00*.exe\x00"
                             "C:\\TOOLS",
                             17);

TEST(SettingsFile, ReadFindsTheFirstDriveFromCAndRewritesInPlace) {
    testsupport::TempDrives drives;
    drives.map('d');
    drives.map('e');
    fs::path on_e = drives.file('e', "roamer.cfg", tools_file);
    fs::permissions(on_e, fs::perms::owner_read);
    read_settings();
    EXPECT_EQ(settings.settings_drive, 2);
    EXPECT_STREQ(settings_path, "e:\\roamer.cfg");
    EXPECT_STREQ(settings.filter, "*.exe");
    EXPECT_STREQ(settings.home_dir, "C:\\TOOLS");

    // New colours in memory, filter "*.*": without colours only bytes 3-8
    // change, and the two bytes behind the shorter filter keep "xe".
    settings.text_colour = 14;
    std::strcpy(settings.filter, "*.*");
    settings.show_hidden = 1;
    write_settings(0);
    EXPECT_EQ(bytes_of(on_e), std::string("\x0A\x08\x00*.*xe\x01"
                                          "C:\\TOOLS",
                                          17));
    write_settings(1);
    EXPECT_EQ(bytes_of(on_e), std::string("\x0E\x08\x00*.*xe\x01"
                                          "C:\\TOOLS",
                                          17));
    // Writable again, and hidden alone where the host keeps attributes.
    EXPECT_NE(fs::status(on_e).permissions() & fs::perms::owner_write, fs::perms::none);
    if (attributes::xattrs_supported(on_e.string())) {
        EXPECT_EQ(dos::_chmod(settings_path, 0), dos::FA_HIDDEN);
    }
}

TEST(SettingsFile, AWriteRecreatesAMissingFileWithItsHomeDirectory) {
    testsupport::TempDrives drives;
    fs::path on_c = drives.file('c', "roamer.cfg", tools_file);
    read_settings();
    fs::remove(on_c);
    write_settings(0);
    // Created afresh: the whole head from memory (filter padded with
    // blanks), then the home directory.
    EXPECT_EQ(bytes_of(on_c), std::string("\x0A\x08\x00*.exe\x00"
                                          "C:\\TOOLS",
                                          17));
}

TEST(SettingsFile, AShortFileGrowsToItsHeadOnARewrite) {
    testsupport::TempDrives drives;
    fs::path on_c = drives.file('c', "roamer.cfg", std::string("\x01\x02", 2));
    read_settings();
    EXPECT_EQ(settings.background_colour, 0);
    EXPECT_STREQ(settings.home_dir, "");
    write_settings(1);
    EXPECT_EQ(bytes_of(on_c), std::string("\x01\x02\x00*.*  \x00", 9));
}

// Colours 14/1, filter "*.exe", hidden 1: what every write below tries to store.
void set_new_values() {
    settings.text_colour = 14;
    settings.bar_colour = 1;
    std::strcpy(settings.filter, "*.exe");
    settings.show_hidden = 1;
}

TEST(SettingsFile, AWriteThatFailsLeavesTheOldBytes) {
    const std::string old_file("\x0A\x08\x00*.*  \x00"
                               "C:\\TOOLS",
                               17);
    struct Case {
        const char* what;
        bool recreate; // the file went missing: the write would create it
    } cases[] = {{"rewrite", false}, {"create", true}};
    for (const Case& c : cases) {
        testsupport::TempDrives drives;
        fs::path on_c = drives.file('c', "roamer.cfg", old_file);
        read_settings();
        set_new_values();
        if (c.recreate) fs::remove(on_c);
        {
            // Every write past byte 5 fails: a rewrite in place would leave
            // new colours before an old filter.
            write_faults::FileSizeLimit limit(5);
            write_settings(1);
        }
        if (c.recreate)
            EXPECT_FALSE(fs::exists(on_c)) << c.what; // no half file either
        else
            EXPECT_EQ(bytes_of(on_c), old_file) << c.what;
        EXPECT_FALSE(fs::exists(drives.host('c') / "roamercf.$$$")) << c.what;
        // Once the fault is gone, the next write stores everything.
        write_settings(1);
        EXPECT_EQ(bytes_of(on_c), std::string("\x0E\x01\x00*.exe\x01"
                                              "C:\\TOOLS",
                                              17))
            << c.what;
    }
}

TEST(SettingsFile, AnUnchangeableFileKeepsItsBytes) {
    testsupport::TempDrives drives;
    fs::path on_c = drives.file('c', "roamer.cfg", tools_file);
    read_settings();
    set_new_values();
    write_faults::Immutable frozen(on_c);
    if (!frozen.held()) GTEST_SKIP() << "no immutable flag here";
    write_settings(1);
    EXPECT_EQ(bytes_of(on_c), tools_file);
    EXPECT_FALSE(fs::exists(drives.host('c') / "roamercf.$$$"));
}

TEST(SettingsFile, ALeftoverSpareIsNotCarriedIn) {
    testsupport::TempDrives drives;
    fs::path on_c = drives.file('c', "roamer.cfg", tools_file);
    drives.file('c', "roamercf.$$$", std::string(40, 'x'));
    read_settings();
    settings.show_hidden = 1;
    write_settings(0);
    // Byte 8 alone changes; nothing of the 40-byte leftover shows.
    std::string expected = tools_file;
    expected[8] = 1;
    EXPECT_EQ(bytes_of(on_c), expected);
    EXPECT_FALSE(fs::exists(drives.host('c') / "roamercf.$$$"));
    if (attributes::xattrs_supported(on_c.string())) {
        EXPECT_EQ(dos::_chmod(settings_path, 0), dos::FA_HIDDEN);
    }
}

} // namespace

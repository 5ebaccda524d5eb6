// The current drive and directories, and making and removing directories.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/dos_calls.h"
#include "platform/session/machine.h"
#include "tests/support/temp_drives.h"

namespace {

namespace fs = std::filesystem;

class Directories : public ::testing::Test {
  protected:
    // An installed handler would outlive the test and be called by later ones, so it is removed
    // here.
    void TearDown() override { dos::harderr(nullptr); }
    testsupport::TempDrives drives;
    // Initialised from drives, which must therefore stay declared above it.
    fs::path c = drives.host('C');
};

TEST_F(Directories, SetdiskSelectsOnlyMappedDrives) {
    EXPECT_EQ(dos::getdisk(), 2);
    // setdisk returns a drive count, not success or failure; only getdisk afterwards tells whether
    // the drive changed. The count follows lastdrive once that is set to 8 below.
    EXPECT_EQ(dos::setdisk(3), 5); // D: unmapped: nothing changes
    EXPECT_EQ(dos::getdisk(), 2);
    drives.map('D');
    machine::config.lastdrive = 8;
    EXPECT_EQ(dos::setdisk(3), 8);
    EXPECT_EQ(dos::getdisk(), 3);
    EXPECT_EQ(dos::setdisk(26), 8);
    EXPECT_EQ(dos::setdisk(-1), 8);
    EXPECT_EQ(dos::getdisk(), 3);
}

TEST_F(Directories, ChdirChangesTheDirectoryOfThePathsDrive) {
    drives.dir('C', "Games/Old");
    drives.dir('D', "Work");
    drives.map('D');
    drives.file('C', "file.txt");
    EXPECT_EQ(dos::chdir("games"), 0);
    // The directory is kept in upper case, without drive letter or leading backslash, whatever the
    // spelling on the host or in the call.
    EXPECT_EQ(machine::state.cwd[2], "GAMES");
    EXPECT_EQ(dos::chdir("old"), 0);
    EXPECT_EQ(machine::state.cwd[2], "GAMES\\OLD");
    EXPECT_EQ(dos::chdir(".."), 0);
    EXPECT_EQ(machine::state.cwd[2], "GAMES");
    EXPECT_EQ(dos::chdir("d:\\work"), 0); // D:'s directory, C: stays current
    EXPECT_EQ(machine::state.cwd[3], "WORK");
    EXPECT_EQ(dos::getdisk(), 2);
    EXPECT_EQ(dos::chdir("."), 0);
    EXPECT_EQ(machine::state.cwd[2], "GAMES");
    // A file, a missing directory, an unmapped drive, an empty path and a wildcard: each fails and
    // must leave the current directory alone.
    for (const char* bad : {"C:\\FILE.TXT", "C:\\NOPE", "Q:\\", "", "C:\\A*"}) {
        EXPECT_EQ(dos::chdir(bad), -1) << bad;
        EXPECT_EQ(machine::state.cwd[2], "GAMES") << bad;
    }
    EXPECT_EQ(dos::chdir("\\"), 0);
    EXPECT_EQ(machine::state.cwd[2], "");
}

TEST_F(Directories, GetcwdNeedsRoomForTheWholeTextAndItsNul) {
    machine::state.cwd[2] = "GAMES";
    char buffer[16];
    // The filler shows that the refused call wrote nothing, not even a first character.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(dos::getcwd(buffer, 8), nullptr); // "C:\GAMES" is 8 characters + NUL
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(dos::getcwd(buffer, 9), buffer);
    EXPECT_STREQ(buffer, "C:\\GAMES");
    machine::state.cwd[2] = "";
    // The root keeps its backslash, so it needs 3 characters + NUL = 4.
    EXPECT_STREQ(dos::getcwd(buffer, 4), "C:\\");
}

// Here 0 means the current drive and 1 is A:, so D: is 4, while state.cwd counts from 0 and has D:
// at 3. The text has no "C:\" in front, unlike that of getcwd.
TEST_F(Directories, GetcurdirCountsDrivesFromOne) {
    drives.map('D');
    machine::state.cwd[2] = "GAMES\\OLD";
    machine::state.cwd[3] = "WORK";
    char buffer[64];
    EXPECT_EQ(dos::getcurdir(0, buffer), 0);
    EXPECT_STREQ(buffer, "GAMES\\OLD");
    EXPECT_EQ(dos::getcurdir(4, buffer), 0);
    EXPECT_STREQ(buffer, "WORK");
    EXPECT_EQ(dos::getcurdir(5, buffer), -1); // E: unmapped
}

// A global, because the handler is a plain function and gets no context.
int calls = 0;
int failing_handler(int, int, int, int) {
    ++calls;
    // hardretn does not come back, so no return follows; the call that met the error gives -1.
    dos::hardretn(-1);
}

TEST_F(Directories, OnlyCallsThatTouchTheDriveMeetANotReadyDrive) {
    drives.map('A', true, false);
    dos::harderr(failing_handler);
    calls = 0;
    machine::state.current_drive = 0;
    char buffer[64];
    EXPECT_EQ(dos::getdisk(), 0);
    EXPECT_STREQ(dos::getcwd(buffer, sizeof buffer), "A:\\");
    EXPECT_EQ(dos::getcurdir(0, buffer), 0);
    // The three calls above answer from the session state alone, so the handler has not run. The
    // three below need the disk and raise one error each.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(dos::chdir("A:\\"), -1);
    EXPECT_EQ(dos::mkdir("A:\\NEW"), -1);
    EXPECT_EQ(dos::rmdir("A:\\OLD"), -1);
    EXPECT_EQ(calls, 3);
}

TEST_F(Directories, MkdirAndRmdir) {
    EXPECT_EQ(dos::mkdir("c:\\NewDir"), 0);
    EXPECT_TRUE(fs::is_directory(c / "NewDir")); // spelled as written
    EXPECT_EQ(dos::mkdir("C:\\NEWDIR"), -1);     // exists, whatever the case
    EXPECT_EQ(dos::mkdir("C:\\NOPE\\X"), -1);
    EXPECT_EQ(dos::mkdir("C:\\bad name"), -1);
    drives.file('C', "NewDir/inside.txt");
    EXPECT_EQ(dos::rmdir("C:\\NEWDIR"), -1); // not empty
    fs::remove(c / "NewDir" / "inside.txt");
    // Now empty, the directory is still refused while it is the current one; the chdir to the root
    // is what lets the next rmdir succeed.
    EXPECT_EQ(dos::chdir("C:\\NEWDIR"), 0);
    EXPECT_EQ(dos::rmdir("C:\\NEWDIR"), -1); // the current directory
    EXPECT_EQ(dos::chdir("\\"), 0);
    EXPECT_EQ(dos::rmdir("C:\\NEWDIR"), 0);
    EXPECT_FALSE(fs::exists(c / "NewDir"));
    EXPECT_EQ(dos::rmdir("C:\\"), -1);
    EXPECT_EQ(dos::rmdir("C:\\NEWDIR"), -1);
}

} // namespace

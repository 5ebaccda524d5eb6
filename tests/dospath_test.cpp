// DOS paths: parsing against the current drive and directory, and finding
// host entries by DOS name whatever their case, alias or symlinks.
#include "platform/dos/dospath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/names.h"
#include "platform/dos_calls.h"
#include "platform/session/machine.h"
#include "tests/support/temp_drives.h"

namespace {

namespace fs = std::filesystem;
using dospath::Found;

class DosPath : public ::testing::Test {
  protected:
    testsupport::TempDrives drives;
    std::string c = drives.host('C').string();
};

struct ParseCase {
    const char* text;
    const char* expected; // dos_text, or null when parse fails
};

TEST_F(DosPath, ParsesAgainstCurrentDriveAndDirectory) {
    drives.map('D');
    machine::state.cwd[2] = "GAMES\\OLD";
    machine::state.cwd[3] = "WORK";
    const ParseCase cases[] = {
        {"X", "C:\\GAMES\\OLD\\X"},
        {"..\\x.txt", "C:\\GAMES\\X.TXT"},
        {"\\..\\..\\A", "C:\\A"}, // never above the root
        {"..\\..\\..\\..", "C:\\"},
        {"/a/b", "C:\\A\\B"},         // '/' as a separator
        {"c:\\a\\\\b\\", "C:\\A\\B"}, // empty components dropped
        {".\\.\\Y", "C:\\GAMES\\OLD\\Y"},
        {"D:", "D:\\WORK"}, // a drive's own current directory
        {"d:sub", "D:\\WORK\\SUB"},
        {"D:\\", "D:\\"},
        {"readme.", "C:\\GAMES\\OLD\\README"}, // "NAME." is a name without extension
        {"Q:\\", nullptr},                     // unmapped drive
        {"1:\\", nullptr},
        {"", nullptr},
        {"C:\\NINECHARS\\X", nullptr}, // base longer than 8
        {"C:\\A.TEXT", nullptr},       // extension longer than 3
        {"C:\\A.B.C", nullptr},
        {"C:\\*.*", nullptr}, // wildcards are no names
        {"C:\\a b", nullptr},
        {"...", nullptr},
    };
    for (const ParseCase& test : cases) {
        dospath::Path path;
        bool parsed = dospath::parse(test.text, path);
        EXPECT_EQ(parsed, test.expected != nullptr) << test.text;
        if (parsed && test.expected) {
            EXPECT_EQ(dospath::dos_text(path), test.expected) << test.text;
        }
    }
}

TEST_F(DosPath, KeepsComponentsAsWrittenAndTellsTheDirectoryPart) {
    dospath::Path path;
    ASSERT_TRUE(dospath::parse("c:\\Games\\old\\Play.exe", path));
    EXPECT_EQ(path.drive, 2);
    EXPECT_EQ(path.parts, (std::vector<std::string>{"Games", "old", "Play.exe"}));
    EXPECT_EQ(dospath::dir_text(path), "GAMES\\OLD\\PLAY.EXE");
    ASSERT_TRUE(dospath::parse("C:\\", path));
    EXPECT_EQ(dospath::dir_text(path), "");
}

dospath::Located locate(const char* text) {
    dospath::Path path;
    EXPECT_TRUE(dospath::parse(text, path)) << text;
    return dospath::locate(path);
}

TEST_F(DosPath, FindsEntriesWhateverTheirCase) {
    drives.file('C', "Games/Old/readme.TXT", "hello");
    auto located = locate("c:\\GAMES\\old\\README.txt");
    EXPECT_EQ(located.found, Found::entry);
    EXPECT_EQ(located.host_path, c + "/Games/Old/readme.TXT");
    EXPECT_EQ(located.parent_dir, c + "/Games/Old");

    auto root = locate("C:\\");
    EXPECT_EQ(root.found, Found::entry);
    EXPECT_EQ(root.host_path, c);
}

TEST_F(DosPath, NewEntriesAreSpelledAsWritten) {
    drives.dir('C', "Games");
    auto located = locate("C:\\games\\New.Txt");
    EXPECT_EQ(located.found, Found::missing_leaf);
    EXPECT_EQ(located.host_path, c + "/Games/New.Txt");
    EXPECT_EQ(located.parent_dir, c + "/Games");
}

TEST_F(DosPath, MissingOrFileDirectoriesOnTheWay) {
    drives.file('C', "file.txt");
    EXPECT_EQ(locate("C:\\NOPE\\X").found, Found::missing_dir);
    EXPECT_EQ(locate("C:\\FILE.TXT\\X").found, Found::missing_dir);
    EXPECT_EQ(locate("C:\\FILE.TXT\\X").host_path, "");
}

TEST_F(DosPath, FindsAliasedHostNames) {
    drives.file('C', "Long File Name.text", "x");
    const names::Directory* listing = names::read_directory(c, true);
    ASSERT_NE(listing, nullptr);
    ASSERT_EQ(listing->entries.size(), 1u);
    std::string alias = listing->entries[0].dos_name; // "LONG~" + hash + ".TEX"
    ASSERT_EQ(alias.substr(0, 5), "LONG~");
    auto located = locate(("C:\\" + alias).c_str());
    EXPECT_EQ(located.found, Found::entry);
    EXPECT_EQ(located.host_path, c + "/Long File Name.text");
}

TEST_F(DosPath, FollowsSymlinksButALoopIsNotFound) {
    drives.file('C', "real/inside.txt");
    fs::create_directory_symlink("real", drives.host('C') / "link");
    fs::create_symlink("loop", drives.host('C') / "loop");
    fs::create_symlink("b", drives.host('C') / "a");
    fs::create_symlink("a", drives.host('C') / "b");
    EXPECT_EQ(locate("C:\\LINK\\INSIDE.TXT").found, Found::entry);
    EXPECT_EQ(locate("C:\\LOOP\\X").found, Found::missing_dir);
    EXPECT_EQ(locate("C:\\A\\X").found, Found::missing_dir);
    // A looping link is no DOS entry: the name counts as free.
    EXPECT_EQ(locate("C:\\LOOP").found, Found::missing_leaf);
}

TEST_F(DosPath, DotDotNeverLeavesTheDrive) {
    // The drive's folder has a sibling the path must not reach.
    drives.file('D', "secret.txt");
    auto located = locate("C:\\..\\..\\D\\SECRET.TXT");
    EXPECT_EQ(located.found, Found::missing_dir);
    auto leaf = locate("C:\\..\\SECRET.TXT");
    EXPECT_EQ(leaf.found, Found::missing_leaf);
    EXPECT_EQ(leaf.host_path, c + "/SECRET.TXT");
}

TEST_F(DosPath, DirectoriesDeeperThanDosAllowsCannotBeEntered) {
    // Seven levels of eight characters: 7 * 8 + 6 separators = 62 characters
    // fit; an eighth level of one character makes 64.
    std::string host = "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg";
    drives.dir('C', host + "/h/i");
    ASSERT_EQ(dospath::max_dir_length, 63u);
    EXPECT_EQ(dos::chdir(("C:\\" + host).c_str()), 0);
    EXPECT_EQ(machine::state.cwd[2].size(), 62u);
    EXPECT_EQ(dos::chdir("H"), -1);
    EXPECT_EQ(machine::state.cwd[2].size(), 62u);
    // Listing the too-deep directory's parent still works: only entering fails.
    EXPECT_EQ(locate("H\\I").found, Found::entry);
}

} // namespace

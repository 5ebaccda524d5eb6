// Entries by DOS path: the chmod existence test, the attribute byte read and
// set, delete and rename.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos/attributes.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/session/machine.h"
#include "tests/drive_fixture.h"

namespace {

using FileOps = file_tests::Drives;
namespace fs = file_tests::fs;
// Prepares entries through the host file system, calls the DOS functions on them by path, then
// looks at the host again for the effect. The calls answer -1 on failure, so a test pairs the
// returned value with the permissions, content or existence it finds afterwards. DOS read-only is
// tied to the host's write permission, which the two helpers below test and remove.
constexpr int s_iwrite = dos_values::perm_write;
constexpr int s_iread = dos_values::perm_read;
constexpr int fa_rdonly = dos_values::attr_rdonly;
constexpr int fa_hidden = dos_values::attr_hidden;
constexpr int fa_arch = dos_values::attr_arch;
constexpr int fa_direc = dos_values::attr_direc;

bool owner_writable(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Clears the write bits of owner, group and others and leaves the read bits alone. Without
// perm_options::remove the call would replace the whole mode with write permission only.
void make_read_only(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST_F(FileOps, ChmodIsAnExistenceTestThatMakesWritable) {
    EXPECT_EQ(dos::chmod("C:\\ROAMER.CFG", s_iwrite), -1);
    EXPECT_EQ(dos::chmod("C:\\NOWHERE\\ROAMER.CFG", s_iwrite), -1);
    EXPECT_EQ(dos::chmod("Q:\\ROAMER.CFG", s_iwrite), -1);
    // The host name is in lower case, so the upper-case calls below also depend on a lookup that
    // ignores case.
    put("roamer.cfg", "x");
    make_read_only(host("roamer.cfg"));
    EXPECT_EQ(dos::chmod("C:\\ROAMER.CFG", s_iwrite), 0);
    EXPECT_TRUE(owner_writable(host("roamer.cfg")));
    EXPECT_EQ(dos::chmod("C:\\ROAMER.CFG", s_iwrite), 0) << "already writable";
    fs::create_directory(host("SUB"));
    EXPECT_EQ(dos::chmod("C:\\SUB", s_iwrite), 0);
}

TEST_F(FileOps, ChmodReadAloneMakesReadOnly) {
    put("FILE.TXT", "x");
    EXPECT_EQ(dos::chmod("C:\\FILE.TXT", s_iread), 0);
    EXPECT_FALSE(owner_writable(host("FILE.TXT")));
    // Masked because the archive bit may be set beside the read-only bit.
    EXPECT_EQ(dos::_chmod("C:\\FILE.TXT", 0) & fa_rdonly, fa_rdonly);
    EXPECT_EQ(dos::chmod("C:\\FILE.TXT", s_iread | s_iwrite), 0);
    EXPECT_TRUE(owner_writable(host("FILE.TXT")));
}

TEST_F(FileOps, ChmodReportsAnExistingFileWhoseChangeTheHostRefuses) {
    // A process's own /proc entries refuse every mode change, root's too.
    machine::config.drives[3] = {true, false, "/proc/self"};
    struct stat before {};
    ASSERT_EQ(::stat("/proc/self/status", &before), 0);
    // The 0 says that the entry exists, not that its mode changed: it is expected even where the
    // host refuses the change.
    EXPECT_EQ(dos::chmod("D:\\STATUS", s_iwrite), 0);
    struct stat after {};
    ::stat("/proc/self/status", &after);
    // Only an unchanged mode proves a refusal; otherwise the last check would say nothing about
    // that case.
    if (after.st_mode != before.st_mode) GTEST_SKIP() << "this host allowed the change";
    EXPECT_EQ(after.st_mode & S_IWUSR, 0u);
}

TEST_F(FileOps, GetAttributesOfFilesAndDirectories) {
    put("PLAIN.TXT", "x");
    fs::create_directory(host("SUB"));
    EXPECT_EQ(dos::_chmod("C:\\PLAIN.TXT", 0), fa_arch) << "a file without the xattr is archive";
    EXPECT_EQ(dos::_chmod("C:\\SUB", 0) & fa_direc, fa_direc);
    EXPECT_EQ(dos::_chmod("C:\\MISSING.TXT", 0), -1);
    EXPECT_EQ(dos::_chmod("C:\\PLAIN.TXT", 2), -1) << "no such function";
}

TEST_F(FileOps, SetHiddenAloneClearsTheOtherBits) {
    put("roamer.cfg", "x");
    if (!attributes::xattrs_supported(host("roamer.cfg").string()))
        GTEST_SKIP() << "this file system keeps no user xattrs";
    make_read_only(host("roamer.cfg"));
    // The two bits have different sources: read-only follows from the missing write permission,
    // archive is the default for a file without a stored attribute.
    EXPECT_EQ(dos::_chmod("C:\\ROAMER.CFG", 0), fa_rdonly | fa_arch);
    // Function 1 sets the whole byte instead of adding to it. Passing only hidden therefore drops
    // read-only and archive, and the host's write permission has to come back.
    EXPECT_EQ(dos::_chmod("C:\\ROAMER.CFG", 1, fa_hidden), fa_hidden);
    EXPECT_EQ(dos::_chmod("C:\\ROAMER.CFG", 0), fa_hidden) << "read back as set";
    EXPECT_TRUE(owner_writable(host("roamer.cfg"))) << "read-only cleared";
    // Still found by its name though hidden: the existence test sees it.
    EXPECT_EQ(dos::chmod("C:\\ROAMER.CFG", s_iwrite), 0);
    EXPECT_EQ(dos::_chmod("C:\\MISSING.CFG", 1, fa_hidden), -1);
}

TEST_F(FileOps, RenameReplacesItsTargetOnOneDrive) {
    put("NEW.CFG", "new");
    put("ROAMER.CFG", "old");
    EXPECT_EQ(dos::rename("C:\\NEW.CFG", "C:\\ROAMER.CFG"), 0);
    EXPECT_EQ(get("ROAMER.CFG"), "new");
    EXPECT_FALSE(fs::exists(host("NEW.CFG")));

    EXPECT_EQ(dos::rename("C:\\ROAMER.CFG", "C:\\Moved.Cfg"), 0);
    EXPECT_EQ(get("Moved.Cfg"), "new") << "a new name is spelled as written";
    // Source and target both match the one entry Moved.Cfg. The target must not be treated as
    // another file to be replaced, or the rename would delete its own source.
    EXPECT_EQ(dos::rename("C:\\moved.cfg", "C:\\MOVED.CFG"), 0) << "same entry, new spelling";
    EXPECT_EQ(get("MOVED.CFG"), "new");
}

TEST_F(FileOps, RenameFailures) {
    map('D');
    put("A.TXT", "a");
    fs::create_directory(host("SUB"));
    EXPECT_EQ(dos::rename("C:\\A.TXT", "D:\\A.TXT"), -1) << "different drives";
    EXPECT_EQ(dos::rename("C:\\GONE.TXT", "C:\\B.TXT"), -1);
    EXPECT_EQ(dos::rename("C:\\A.TXT", "C:\\NOWHERE\\B.TXT"), -1);
    EXPECT_EQ(dos::rename("C:\\A.TXT", "C:\\SUB"), -1) << "a directory is not replaced";
    // All the refused renames above used this source, so its content shows that none of them moved
    // or emptied it.
    EXPECT_EQ(get("A.TXT"), "a");
    EXPECT_TRUE(fs::is_directory(host("SUB")));
}

TEST_F(FileOps, UnlinkDeletesWritableFilesOnly) {
    put("RMRSTART.BAT", "x");
    put("LOCKED.TXT", "x");
    make_read_only(host("LOCKED.TXT"));
    fs::create_directory(host("SUB"));
    EXPECT_EQ(dos::unlink("C:\\RMRSTART.BAT"), 0);
    EXPECT_FALSE(fs::exists(host("RMRSTART.BAT")));
    EXPECT_EQ(dos::unlink("C:\\RMRSTART.BAT"), -1);
    // A POSIX host lets a file be deleted by the permissions of its directory, whatever the file's
    // own mode, so this refusal has to come from dos::unlink itself.
    EXPECT_EQ(dos::unlink("C:\\LOCKED.TXT"), -1) << "read-only";
    EXPECT_TRUE(fs::exists(host("LOCKED.TXT")));
    EXPECT_EQ(dos::unlink("C:\\SUB"), -1) << "a directory";
    EXPECT_EQ(dos::unlink("C:\\"), -1);
}

} // namespace

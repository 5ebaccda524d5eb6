// findfirst/findnext: wildcards over DOS names, the attribute rules, "." and
// ".." of subdirectories, and directories that change or fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/dos/attributes.h"
#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/session/machine.h"
#include "tests/support/temp_drives.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
namespace values = dos_values;

using Found = std::map<std::string, int>; // name -> attribute byte

class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        // Its five bytes are the size that ReportsSizeAndDosTime expects.
        drives.file('C', "plain.txt", "12345");
        drives.file('C', "noext");
        drives.file('C', ".hidden");
        drives.file('C', "hid.txt");
        drives.file('C', "sys.txt");
        drives.file('C', "ro.txt");
        // Taking away the owner's write permission on the host is what makes the file read-only to
        // DOS; no attribute is stored for it.
        fs::permissions(c / "ro.txt", fs::perms::owner_write, fs::perm_options::remove);
        drives.dir('C', "sub");
        drives.dir('C', "hiddir");
        drives.dir('C', "dir.ext");
        // The value replaces the whole attribute byte, so HID.TXT is later expected as hidden
        // alone, without the archive bit. Where the host has no extended attributes these three
        // calls leave no trace, and the tests ask xattrs() which names to expect.
        attributes::set((c / "hid.txt").string(), values::attr_hidden);
        attributes::set((c / "sys.txt").string(), values::attr_system);
        attributes::set((c / "hiddir").string(), values::attr_hidden);
    }
    // The handler belongs to the process and not to the fixture, so one left in place would answer
    // the critical errors of later tests.
    void TearDown() override { dos::harderr(nullptr); }

    // Runs a search to its end and keeps the entries in the order and number they came, which the
    // tests of "." and ".." need. The same block goes to both calls because findnext continues
    // from what findfirst left in it. A search that fails at once gives an empty list.
    std::vector<std::pair<std::string, int>> scan(const char* pattern, int attrib) {
        std::vector<std::pair<std::string, int>> found;
        dos::ffblk block{};
        for (int result = dos::findfirst(pattern, &block, attrib); result == 0;
             result = dos::findnext(&block))
            found.emplace_back(block.ff_name, block.ff_attrib);
        return found;
    }
    // For tests where order doesn't matter, since the host lists a folder in no fixed order. A
    // name listed twice would collapse into one here.
    Found found(const char* pattern, int attrib) {
        auto list = scan(pattern, attrib);
        return Found(list.begin(), list.end());
    }
    bool xattrs() { return attributes::xattrs_supported(c.string()); }

    testsupport::TempDrives drives;
    // Must stay below drives, which has to exist before it can be asked for the host folder.
    fs::path c = drives.host('C');
};

TEST_F(Search, PlainFilesAlwaysOthersOnlyWhenAsked) {
    const int a = values::attr_arch, r = values::attr_rdonly, h = values::attr_hidden;
    const int s = values::attr_system, d = values::attr_direc;
    Found plain = {{"PLAIN.TXT", a}, {"NOEXT", a}, {"RO.TXT", a | r}};
    // Without extended attributes the hidden and system marks are lost, and both files turn up as
    // plain ones.
    if (!xattrs()) plain.insert({{"HID.TXT", a}, {"SYS.TXT", a}});
    EXPECT_EQ(found("*.*", 0), plain);
    EXPECT_EQ(found("*.*", a), plain);
    EXPECT_EQ(found("*.*", values::attr_label), plain); // never a volume label

    // The file .hidden is hidden by its name and so joins on any host. With extended attributes
    // HID.TXT joins too, 3 + 2 = 5 names; without them it is already among the plain ones, 5 + 1 =
    // 6. HIDDIR stays out because directories were not asked for.
    Found with_hidden = found("*.*", a | h);
    EXPECT_EQ(with_hidden.size(), plain.size() + (xattrs() ? 2 : 1));
    for (const auto& [name, attrib] : with_hidden) {
        int expected = name.starts_with("HIDD~") ? a | h : name == "HID.TXT" ? h : plain[name];
        EXPECT_EQ(attrib, expected) << name;
    }
    if (xattrs()) {
        // Counted before it is read, since reading a missing name from the map would add it with
        // attribute 0.
        EXPECT_EQ(found("*.*", s).count("SYS.TXT"), 1u);
        EXPECT_EQ(found("*.*", s)["SYS.TXT"], s);
        EXPECT_EQ(found("*.", d | h)["HIDDIR"], d | h);
    }
    // The directory pass: names without extension, directories among them.
    Found directories = {{"SUB", d}, {"NOEXT", a}};
    // Asking for directories does not bring hidden ones; HIDDIR belongs here only where its mark
    // could not be stored.
    if (!xattrs()) directories.insert({"HIDDIR", d});
    EXPECT_EQ(found("*.", d), directories);
    EXPECT_EQ(found("*.*", d)["DIR.EXT"], d);
    EXPECT_EQ(found("C:\\*.", d), directories);
    // Lower case and a forward slash must find the same folder. SYS.TXT starts with S too, but
    // "*." wants no extension.
    EXPECT_EQ(found("c:/s*.", d), (Found{{"SUB", d}}));
    // The machine's own bit: the same directories, no plain file.
    Found only = {{"SUB", d}};
    if (!xattrs()) only.insert({"HIDDIR", d});
    // The difference from the search above is NOEXT, which is a file and now drops out.
    EXPECT_EQ(found("*.", d | values::search_directories_only), only);
    EXPECT_EQ(found("*.*", d | values::search_directories_only).count("DIR.EXT"), 1u);
    EXPECT_EQ(found("*.*", d | h | values::search_directories_only).size(), only.size() + 2);
}

// The folder was just written, so its listing is trusted only for being
// fresh; a change made through the machine is seen by the next search even
// when the folder's time stamp stays the same.
TEST_F(Search, AChangeThroughTheMachineShowsInTheNextSearchAtOnce) {
    // The steps build on each other and must keep their order: unlink removes what rename made,
    // and rmdir removes what mkdir made.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* name;
        bool listed;
    } cases[] = {
        {"create",
         [] { dos::close(dos::open("C:\\NEW.TXT", values::open_creat | values::open_wronly)); },
         "NEW.TXT", true},
        {"mkdir", [] { dos::mkdir("C:\\NEWDIR"); }, "NEWDIR", true},
        {"rename", [] { dos::rename("C:\\PLAIN.TXT", "C:\\MOVED.TXT"); }, "MOVED.TXT", true},
        {"unlink", [] { dos::unlink("C:\\MOVED.TXT"); }, "MOVED.TXT", false},
        {"rmdir", [] { dos::rmdir("C:\\NEWDIR"); }, "NEWDIR", false},
    };
    for (const auto& step : cases) {
        found("*.*", values::attr_direc); // lists the folder, fresh
        struct stat before {};
        // Taken before the change, because the times put back afterwards must be the old ones.
        // Read later, they would include the change, and the folder's new time could give it away.
        ASSERT_EQ(::stat(c.c_str(), &before), 0);
        step.change();
        // As on a file system of coarse times: the folder's time unchanged.
        struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, c.c_str(), times, 0), 0);
        EXPECT_EQ(found("*.*", values::attr_direc).count(step.name), step.listed ? 1u : 0u)
            << step.what;
    }
}

TEST_F(Search, DotAndDotDotComeFirstInSubdirectories) {
    drives.file('C', "sub/inner.txt");
    // Drives count from A as 0, so this makes SUB the current directory of C. The patterns without
    // a path below then search in it.
    machine::state.cwd[2] = "SUB";
    auto list = scan("*.*", values::attr_direc);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], std::make_pair(std::string("."), values::attr_direc));
    EXPECT_EQ(list[1], std::make_pair(std::string(".."), values::attr_direc));
    EXPECT_EQ(list[2].first, "INNER.TXT");
    EXPECT_EQ(scan("*.", values::attr_direc).size(), 2u); // "*." matches both dots
    EXPECT_EQ(scan("*.*", values::attr_arch).size(), 1u); // not asked for directories
    // The leading backslash starts at the root although the current directory is SUB.
    Found root = found("\\*.", values::attr_direc);       // the root has none
    EXPECT_EQ(root.count("."), 0u);
    EXPECT_EQ(root.count("SUB"), 1u);
    dos::ffblk block{};
    ASSERT_EQ(dos::findfirst("C:\\SUB\\*.*", &block, values::attr_direc), 0);
    EXPECT_STREQ(block.ff_name, ".");
    EXPECT_EQ(block.ff_fsize, 0);
}

TEST_F(Search, ReportsSizeAndDosTime) {
    // DOS times are local times, so the zone is fixed before the searches; otherwise the expected
    // hour would depend on the host's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    // 1996-03-07 09:05:04 UTC = 826189504: time 9 << 11 | 5 << 5 | 4 / 2 = 18594,
    // date (1996 - 1980) << 9 | 3 << 5 | 7 = 8295.
    struct timespec times[2] = {{826189504, 0}, {826189504, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (c / "plain.txt").c_str(), times, 0), 0);
    dos::ffblk block{};
    ASSERT_EQ(dos::findfirst("plain.TXT", &block, 0), 0);
    EXPECT_STREQ(block.ff_name, "PLAIN.TXT");
    EXPECT_EQ(block.ff_fsize, 5);
    // Seconds are stored halved, so an odd second could not come back exactly.
    EXPECT_EQ(block.ff_ftime, 18594u);
    EXPECT_EQ(block.ff_fdate, 8295u);
    EXPECT_EQ(dos::findnext(&block), -1);
    EXPECT_EQ(dos::findnext(&block), -1); // stays at the end
    // Before 1980 DOS has no date: the earliest one, 1980-01-01 00:00.
    struct timespec old[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (c / "plain.txt").c_str(), old, 0), 0);
    ASSERT_EQ(dos::findfirst("PLAIN.TXT", &block, 0), 0);
    // The host time is 1970, which would make the year field negative. The earliest date is 0 << 9
    // | 1 << 5 | 1 = 33.
    EXPECT_EQ(block.ff_fdate, 0u << 9 | 1u << 5 | 1u);
    EXPECT_EQ(block.ff_ftime, 0u);
    unsetenv("TZ");
    tzset();
}

TEST_F(Search, AFileThatVanishesIsSkipped) {
    drives.dir('C', "many");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        drives.file('C', std::string("many/") + name);
    dos::ffblk block{};
    ASSERT_EQ(dos::findfirst("C:\\MANY\\*.TXT", &block, 0), 0);
    std::set<std::string> seen = {block.ff_name};
    // The search may return any of the three first, so the file to remove is picked to be one not
    // yet returned: b.txt after A.TXT, otherwise a.txt. That leaves the first name and one more,
    // the 2 expected below.
    std::string gone = seen.count("A.TXT") ? "b.txt" : "a.txt";
    // Removed only after findfirst, when the search may already have the name in its list.
    fs::remove(c / "many" / gone);
    while (dos::findnext(&block) == 0) seen.insert(block.ff_name);
    EXPECT_EQ(seen.size(), 2u);
    std::string gone_dos = gone == "a.txt" ? "A.TXT" : "B.TXT";
    EXPECT_EQ(seen.count(gone_dos), 0u);
}

// Alternates findnext between two folders. If the place were kept once for the whole machine and
// not by block, names would go missing or land in the wrong set.
TEST_F(Search, InterleavedSearchesKeepTheirOwnPlace) {
    for (int i = 0; i < 5; ++i) drives.file('C', "one/f" + std::to_string(i));
    for (int i = 0; i < 5; ++i) drives.file('C', "two/g" + std::to_string(i));
    dos::ffblk one{}, two{};
    std::set<std::string> seen_one, seen_two;
    int a = dos::findfirst("C:\\ONE\\*.", &one, 0), b = dos::findfirst("C:\\TWO\\*.", &two, 0);
    while (a == 0 || b == 0) {
        // The name is stored before findnext runs, as that call overwrites the block.
        if (a == 0) seen_one.insert(one.ff_name), a = dos::findnext(&one);
        if (b == 0) seen_two.insert(two.ff_name), b = dos::findnext(&two);
    }
    EXPECT_EQ(seen_one, (std::set<std::string>{"F0", "F1", "F2", "F3", "F4"}));
    EXPECT_EQ(seen_two, (std::set<std::string>{"G0", "G1", "G2", "G3", "G4"}));
}

// Needs no return value: hardretn does not come back here but ends the DOS call that failed, with
// -1 as its result.
int failing_handler(int, int, int, int) {
    dos::hardretn(-1);
}

TEST_F(Search, FailsOnMissingOrNotReadyDirectories) {
    dos::ffblk block{};
    EXPECT_EQ(dos::findfirst("C:\\NOPE\\*.*", &block, 0), -1);
    EXPECT_EQ(dos::findfirst("C:\\PLAIN.TXT\\*.*", &block, 0), -1);
    // The folder is fine and simply has no match, yet the result is the same -1 as for a missing
    // folder.
    EXPECT_EQ(dos::findfirst("C:\\*.ZZZ", &block, 0), -1);
    EXPECT_EQ(dos::findfirst("C:\\SUB\\", &block, 0), -1); // no name to search for
    EXPECT_EQ(dos::findfirst("Q:\\*.*", &block, 0), -1);
    drives.map('A', true, false);
    // Installed only now, so the failures above are seen without a handler, and only the drive
    // that isn't ready meets this one.
    dos::harderr(failing_handler);
    EXPECT_EQ(dos::findfirst("A:\\*.*", &block, 0), -1);
}

TEST_F(Search, FailsOnAnUnreadableDirectory) {
    drives.dir('C', "locked/x");
    // Root may read a folder whatever its permissions, so the search has to run without those
    // rights to fail at all. The function gives 0 when findfirst fails as wanted and 1 when it
    // finds something.
    int found = testsupport::as_unprivileged(drives.root(), [this] {
        dos::ffblk block{};
        fs::permissions(c / "locked", fs::perms::none);
        // Directories are asked for because a subdirectory that can be read gives at least ".", so
        // -1 can't mean that it was merely empty.
        return dos::findfirst("C:\\LOCKED\\*.*", &block, values::attr_direc) == -1 ? 0 : 1;
    });
    EXPECT_EQ(found, 0);
}

} // namespace

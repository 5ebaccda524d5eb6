// DOS attributes on host entries: the owner write bit and user.DOSATTRIB.
#include "platform/dos/attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_values.h"

namespace {

namespace fs = std::filesystem;
namespace values = dos_values;
constexpr int rdonly = values::attr_rdonly, hidden = values::attr_hidden;
constexpr int system_ = values::attr_system, direc = values::attr_direc, arch = values::attr_arch;

// Each test works on real host entries in a fresh temporary directory: a one-byte file and an
// empty subdirectory. What can be stored depends on that directory's file system, so tests ask
// xattrs() before they expect hidden or system to last.
class Attributes : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "roamer-attr-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so pattern is usable as the root
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        file = (root / "file.txt").string();
        std::ofstream(file) << "x";
        dir = (root / "dir").string();
        fs::create_directory(dir);
    }
    // This also works after a test has taken the owner's write bit off file or dir: deleting an
    // entry needs write permission on its parent, and dir is empty.
    void TearDown() override { fs::remove_all(root); }

    // Reads the attributes the way a directory listing would supply them: the bare name, which
    // decides hidden for a dot file, and the owner write bit from a new stat, so mode changes made
    // by the test are seen.
    int of(const std::string& path, bool is_dir) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return attributes::of_entry(path, fs::path(path).filename().string(), is_dir,
                                    st.st_mode & S_IWUSR);
    }
    // The string is built from the returned size, so zero bytes inside the value survive. Any
    // failure reads as "(none)", including a value longer than 63 bytes.
    std::string stored(const std::string& path) {
        char value[64] = {};
        ssize_t size = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
        return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
    }
    // The explicit size lets values with zero bytes and the empty value through; flag 0 creates
    // the attribute or replaces it.
    void store(const std::string& path, const std::string& value) {
        ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
    }
    bool xattrs() { return attributes::xattrs_supported(root.string()); }

    fs::path root;
    std::string file, dir;
};

TEST_F(Attributes, DefaultsWithoutTheExtendedAttribute) {
    EXPECT_EQ(of(file, false), arch);
    EXPECT_EQ(of(dir, true), direc);
    std::ofstream(root / ".dotfile") << "x";
    EXPECT_EQ(of((root / ".dotfile").string(), false), arch | hidden);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(of(file, false), arch | rdonly);
    // Read-only is for files only: a directory without owner write is not.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(of(dir, true), direc);
}

TEST_F(Attributes, ReadsTheLeadingHexText) {
    if (!xattrs()) GTEST_SKIP() << "file system keeps no user extended attributes";
    const std::pair<std::string, int> cases[] = {
        {"0x2", hidden}, // no archive bit stored: none reported
        {"0x26", hidden | system_ | arch},
        {"0X4", system_},
        {std::string("0x22\0\x01\x02\xff", 8), hidden | arch}, // a binary block after the text
        {"0x10", 0},  // only hidden, system and archive come from it
        {"0x", arch}, // no hex text: ignored
        {"junk", arch},
        {"", arch},
    };
    for (const auto& [value, expected] : cases) {
        store(file, value);
        EXPECT_EQ(of(file, false), expected) << "[" << value << "]";
    }
    // The directory bit comes from the is_dir argument, since a stored 0x10 is ignored, and a
    // directory gets no archive bit by default.
    store(dir, "0x2");
    EXPECT_EQ(of(dir, true), direc | hidden);
}

TEST_F(Attributes, SetWritesTheBitsAndOnlyChanges) {
    EXPECT_TRUE(attributes::set(file, arch)); // the default: nothing written
    EXPECT_EQ(stored(file), "(none)");
    EXPECT_TRUE(attributes::set(file, hidden | system_ | rdonly));
    // Without extended attributes only read-only lasts, as it lives in the file mode; hidden and
    // system are lost and the archive default comes back.
    EXPECT_EQ(of(file, false), hidden | system_ | rdonly | (xattrs() ? 0 : arch));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
    // 0x6 is hidden (2) plus system (4). Read-only is left out of the text because the mode
    // already carries it.
    EXPECT_EQ(stored(file), xattrs() ? "0x6" : "(none)");
    // Leaving read-only out must also give the owner write bit back, or this would read as arch |
    // rdonly.
    EXPECT_TRUE(attributes::set(file, arch));
    EXPECT_EQ(of(file, false), arch);
    // Read-only on a directory is accepted but has no effect on what is read back.
    EXPECT_TRUE(attributes::set(dir, direc | hidden | rdonly));
    EXPECT_EQ(of(dir, true), direc | (xattrs() ? hidden : 0));
    EXPECT_FALSE(attributes::set((root / "missing").string(), arch));
}

TEST_F(Attributes, SetLeavesAnEqualValueAlone) {
    if (!xattrs()) GTEST_SKIP() << "file system keeps no user extended attributes";
    // Samba's binary block stays when the bits it carries do not change.
    std::string samba("0x22\0\x01\x02", 7);
    store(file, samba);
    EXPECT_TRUE(attributes::set(file, hidden | arch));
    EXPECT_EQ(stored(file), samba);
    // Dropping archive changes 0x22 to 0x2, so the whole value is rewritten and the binary block
    // goes with it.
    EXPECT_TRUE(attributes::set(file, hidden));
    EXPECT_EQ(stored(file), "0x2");
}

} // namespace

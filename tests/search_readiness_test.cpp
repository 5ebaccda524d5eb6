// A search that goes on while its drive stops being ready: the next findnext
// meets the critical error, whether the drive was ejected or its host folder
// went away, and a drive that stays ready lists every entry once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos_calls.h"
#include "platform/session/machine.h"
#include "tests/support/temp_drives.h"

namespace {

namespace fs = std::filesystem;

int handler_calls = 0;

int failing_handler(int, int, int, int) {
    ++handler_calls;
    dos::hardretn(-1);
}

class SearchReadiness : public ::testing::Test {
  protected:
    void SetUp() override {
        handler_calls = 0;
        a = drives.map('A', true);
        for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"})
            drives.file('A', name, "x");
        dos::harderr(failing_handler);
        ASSERT_EQ(dos::findfirst("A:\\*.TXT", &block, 0), 0);
    }
    void TearDown() override { dos::harderr(nullptr); }

    testsupport::TempDrives drives;
    fs::path a;
    dos::ffblk block{};
};

TEST_F(SearchReadiness, EjectedBetweenFindfirstAndFindnext) {
    machine::state.not_ready[0] = true;
    EXPECT_EQ(dos::findnext(&block), -1);
    EXPECT_EQ(handler_calls, 1);
}

TEST_F(SearchReadiness, HostFolderGoneBetweenFindfirstAndFindnext) {
    fs::remove_all(a);
    EXPECT_EQ(dos::findnext(&block), -1);
    EXPECT_EQ(handler_calls, 1) << "a folder gone is a drive not ready, not the search's end";
}

TEST_F(SearchReadiness, AReadyDriveListsEveryEntryOnce) {
    std::set<std::string> seen = {block.ff_name};
    while (dos::findnext(&block) == 0) EXPECT_TRUE(seen.insert(block.ff_name).second);
    EXPECT_EQ(seen, (std::set<std::string>{"ONE.TXT", "TWO.TXT", "THREE.TXT", "FOUR.TXT"}));
    EXPECT_EQ(handler_calls, 0);
}

} // namespace

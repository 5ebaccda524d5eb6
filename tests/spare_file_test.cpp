// The spare a file is replaced by: always made afresh, never through what
// someone left or planted under its name, and the failed save says so.
#include "control/spare_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "tests/support/temp_drives.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, which differs from both "old" and "new".
std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

constexpr char path[] = "c:\\target.txt";
constexpr char spare_path[] = "c:\\target.$$$";

// Writes "new" through a fresh spare; the save's message on standard error.
std::string save_new(bool& saved) {
    // Capturing starts before the spare is opened, so a message from either call is caught.
    testing::internal::CaptureStderr();
    std::FILE* spare = open_fresh_spare(spare_path, true);
    // When no spare could be opened, the null check skips the write and leaves written false. The
    // null stream still goes on to put_spare_in_place, which has to report the failure.
    bool written = spare && std::fputs("new", spare) >= 0;
    saved = put_spare_in_place(spare, written, spare_path, path, 0);
    return testing::internal::GetCapturedStderr();
}

// A regular file or a link to one under the spare's name is replaced and the save succeeds. A
// dangling link, a FIFO or a directory makes the save fail, and the target keeps "old".
TEST(SpareFile, WhatLiesUnderTheSparesNameNeverReachesTheFile) {
    struct Row {
        const char* what;
        std::function<void(const fs::path& spare, const fs::path& victim)> plant;
        bool saved;
    } rows[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, true},
        {"a longer leftover spare",
         [](const fs::path& spare, const fs::path&) { std::ofstream(spare) << "leftover tail"; },
         true},
        {"a read-only leftover spare",
         [](const fs::path& spare, const fs::path&) {
             // The temporary stream closes at the end of this statement, so the text is on disk
             // before the write permission goes.
             std::ofstream(spare) << "leftover tail";
             fs::permissions(spare, fs::perms::owner_read);
         },
         true},
        {"a link to a file outside",
         [](const fs::path& spare, const fs::path& victim) { fs::create_symlink(victim, spare); },
         true},
        {"a dangling link",
         [](const fs::path& spare, const fs::path& victim) {
             // The victim is a regular file, so no path below it can exist or be created through
             // the link.
             fs::create_symlink(victim / "no", spare);
         },
         false},
        {"a FIFO", [](const fs::path& spare, const fs::path&) { ::mkfifo(spare.c_str(), 0600); },
         false},
        {"a directory",
         [](const fs::path& spare, const fs::path&) { fs::create_directories(spare / "inner"); },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own drives, target and victim, so nothing planted for one row meets
        // the next.
        testsupport::TempDrives drives;
        fs::path target = drives.file('c', "target.txt", "old");
        fs::path victim = drives.root() / "victim.txt";
        std::ofstream(victim) << "victim";
        fs::path spare = drives.host('c') / "target.$$$";
        row.plant(spare, victim);
        bool saved = false;
        std::string said = save_new(saved);
        EXPECT_EQ(saved, row.saved);
        EXPECT_EQ(bytes_of(target), row.saved ? "new" : "old");
        // Had the save written through the planted link, "new" would show up here.
        EXPECT_EQ(bytes_of(victim), "victim");
        if (row.saved) {
            EXPECT_EQ(said, "");
            // symlink_status looks at the entry itself. A plain exists would follow a dangling
            // link and call it absent, which would also defeat the check in the other branch.
            EXPECT_FALSE(fs::exists(fs::symlink_status(spare)));
        } else {
            // The message names the file that was not saved first, then the spare, and blames the
            // making of the spare rather than its writing.
            EXPECT_EQ(said, "c:\\target.txt was not saved: the spare c:\\target.$$$ could not be "
                            "made\n");
            EXPECT_TRUE(fs::exists(fs::symlink_status(spare))) << "a planted entry stays";
        }
    }
}

// A spare that could not be written whole is removed, and the file keeps
// its bytes.
TEST(SpareFile, AHalfWrittenSpareIsRemoved) {
    testsupport::TempDrives drives;
    fs::path target = drives.file('c', "target.txt", "old");
    testing::internal::CaptureStderr();
    std::FILE* spare = open_fresh_spare(spare_path, false);
    ASSERT_NE(spare, nullptr);
    std::fputs("half", spare);
    // The write itself worked, but passing false stands for a failed one. That alone must keep the
    // spare from replacing the target.
    EXPECT_FALSE(put_spare_in_place(spare, false, spare_path, path, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "c:\\target.txt was not saved: the spare c:\\target.$$$ could not be written "
              "whole\n");
    EXPECT_EQ(bytes_of(target), "old");
    EXPECT_FALSE(fs::exists(drives.host('c') / "target.$$$"));
}

} // namespace

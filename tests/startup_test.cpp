/*
 * Table-driven checks of two start-up helpers: which StartMode start_mode picks from an argument
 * vector, and how join_home_path puts a file name behind a home directory.
 */
#include "control/startup.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "control/home_path.h"

namespace {

// Takes args by value because argv points into the strings' own writable buffers, which must
// outlive the call.
StartMode mode_of(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string program = "ROAMERC.EXE";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The closing null is not counted: two arguments after the program name give 3.
    return start_mode(static_cast<int>(argv.size() - 1), argv.data());
}

// With exactly two arguments, the second need only contain -DOBRIXOLAN, in capitals, for
// first_start; one or three arguments give ordinary.
TEST(StartMode, ComesFromTheArgumentCountAndTheSecondArgument) {
    struct Case {
        std::vector<std::string> args;
        StartMode expected;
    } cases[] = {
        {{}, StartMode::install},
        {{"-NOBATCH", "-DOBRIXOLAN"}, StartMode::first_start},
        {{"anything", "x-DOBRIXOLANy"}, StartMode::first_start},
        {{"-NOBATCH", "-NOBRIXOLAN"}, StartMode::ordinary},
        {{"-NOBATCH", "-dobrixolan"}, StartMode::ordinary},
        {{"-DOBRIXOLAN"}, StartMode::ordinary},
        {{"-NOBATCH", "-DOBRIXOLAN", "x"}, StartMode::ordinary},
        {{"-DOBRIXOLAN", "-NOBRIXOLAN"}, StartMode::ordinary},
    };
    for (auto& c : cases) {
        std::string shown;
        for (auto& a : c.args) shown += a + " ";
        EXPECT_EQ(mode_of(c.args), c.expected) << shown;
    }
}

// An empty home gets no separator, leaving the bare file name.
TEST(JoinHomePath, DropsTheDoubledBackslashOfARoot) {
    struct Case {
        const char* home;
        const char* expected;
    } cases[] = {
        {"C:\\TOOLS", "C:\\TOOLS\\brixolan.exe"},
        {"C:\\", "C:\\brixolan.exe"},
        {"", "brixolan.exe"},
    };
    for (auto& c : cases) {
        char out[160];
        join_home_path(out, sizeof out, c.home, "brixolan.exe");
        EXPECT_STREQ(out, c.expected) << c.home;
    }
}

} // namespace

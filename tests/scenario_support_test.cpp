// The scenario harness itself: the machine file it writes and how it runs a
// child (environment, working directory, input, output, exit code).
#include "tests/support/scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks the harness from both ends: tests that run a child write a small shell script into the
// machine's folder and run it, so the child's own output and exit code show what the harness
// handed over. The machine's settings must be made before run, because the script prints the
// machine file as it stands then. The last test runs no child and follows the folder tree's
// lifetime instead.
TEST(ScenarioMachine, WritesAHeadlessMachineFileWithItsDrives) {
    scenario::Machine machine;
    // The lower-case letter must come out as "A" in the file. The last argument leaves the drive
    // without a host folder, which is checked at the end.
    machine.map_drive('a', true, false);
    machine.set("machine", "memory = 268999");
    machine.set("environment", "PATH = C:\\GAMES"); // replaces the harness's PATH
    std::string script = "#!/bin/sh\ncat \"$ROAMER_MACHINE\"\n";
    auto program = machine.write("show.sh", script, true);
    auto result = machine.run(program.string());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string& text = result.out;
    EXPECT_NE(text.find("C = " + machine.drive('C').string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("A = removable " + machine.drive('A').string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("[machine]\nmemory = 268999\n"), std::string::npos);
    EXPECT_NE(text.find("PATH = C:\\GAMES\n"), std::string::npos);
    // A second PATH line after the harness's own would pass the check above, so the old value must
    // be gone too.
    EXPECT_EQ(text.find("PATH = C:\\;C:\\ROAMER"), std::string::npos);
    EXPECT_NE(text.find("backend = headless"), std::string::npos);
    EXPECT_NE(text.find("trace = trace.log"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(machine.drive('A')));
    EXPECT_TRUE(std::filesystem::is_directory(machine.drive('C')));
}

TEST(ScenarioMachine, RunsTheChildOnItsOwnMachine) {
    // Set in the parent on purpose: the child prints "unset" only if the harness removes the
    // variable, as an empty one would print as nothing.
    setenv("ROAMER_SESSION", "/nonexistent/session", 1);
    scenario::Machine machine;
    auto program =
        machine.write("probe.sh",
                      "#!/bin/sh\n"
                      "echo \"session=${ROAMER_SESSION-unset} display=${DISPLAY-unset}\"\n"
                      "echo \"cwd=$(pwd)\"\n"
                      "echo \"args=$1|$2\"\n"
                      "cat\n"
                      "echo oops >&2\n"
                      "exit 7\n",
                      true);
    // The space in the second argument shows that no shell splits it again. No input is given, so
    // the script's cat must end at once and add nothing.
    auto result = machine.run(program.string(), {"one", "two words"});
    unsetenv("ROAMER_SESSION");
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_EQ(result.out, "session=unset display=unset\ncwd=" + machine.drive('C').string() +
                              "\nargs=one|two words\n");
    EXPECT_EQ(result.err, "oops\n");
}

TEST(ScenarioMachine, ReportsASignalAs128Plus) {
    scenario::Machine machine;
    auto program = machine.write("die.sh", "#!/bin/sh\nkill -TERM $$\n", true);
    // SIGTERM is signal 15, so the expected code is 143.
    EXPECT_EQ(machine.run(program.string()).exit_code, 128 + 15);
}

TEST(ScenarioMachine, RemovesItsRootAtTheEnd) {
    // Declared outside the block so that the path outlives the machine, whose destructor runs at
    // the inner brace.
    std::filesystem::path root;
    {
        scenario::Machine machine;
        root = machine.root();
        machine.write("c/GAMES/PLAY.EXE", "MZ");
        EXPECT_EQ(scenario::Machine::read(machine.drive('C') / "GAMES" / "PLAY.EXE"), "MZ");
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

} // namespace

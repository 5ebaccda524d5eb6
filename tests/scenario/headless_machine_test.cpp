// The headless machine as its programs meet it: the machine file and key
// script read at start, one script shared by a chain of processes, and the
// trace every process appends to.
#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace {

TEST(HeadlessMachine, StopsOnAMalformedMachineFileNamingItsLine) {
    scenario::Machine machine;
    machine.set("video", "scale = huge");
    machine.keys("");
    auto result = machine.run("COMMAND.COM", {"/C", "VER"});
    EXPECT_EQ(result.exit_code, 2);
    // The harness writes [drives] (lines 1-2), a blank, [environment] (4-7),
    // a blank, then [video] at 9 with backend on 10 and the scale on 11.
    EXPECT_EQ(result.err, (machine.root() / "machine.ini").string() +
                              ":11: \"huge\" is not auto or a scale from 1 to 16\n");
}

TEST(HeadlessMachine, StopsOnAMalformedKeyScriptNamingItsLine) {
    scenario::Machine machine;
    machine.keys("\"ver\" Enter\n  Wheel\n");
    auto result = machine.run("COMMAND.COM");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, (machine.root() / "script.keys").string() + ":2: unknown key Wheel\n");
    EXPECT_EQ(machine.trace(), "COMMAND.COM exit 2\n");
}

TEST(HeadlessMachine, EndsWithCode3WhenTheScriptRunsOut) {
    scenario::Machine machine;
    machine.keys("\"exi\"");
    auto result = machine.run("COMMAND.COM");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, "key script ended\n");
    EXPECT_EQ(machine.trace(), "COMMAND.COM exit 3\n");
}

TEST(HeadlessMachine, AChainOfProcessesTypesOneScriptInOrder) {
    scenario::Machine machine;
    machine.install_programs();
    // The inner command processor reads the first exit, the outer one the second.
    machine.keys("\"command\" Enter \"exit\" Enter wait 5000 \"exit\" Enter");
    auto result = machine.run("COMMAND.COM");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(machine.trace(), "COMMAND.COM exit 0\nCOMMAND.COM exit 0\n");
}

TEST(HeadlessMachine, ASecondSessionThatIsRefusedStillTracesItsExit) {
    scenario::Machine machine;
    // A host program of the session starts another command processor as if
    // from outside, without the session's name: the machine is taken.
    machine.write(machine.drive('C') / "SECOND.EXE",
                  "#!/bin/sh\nenv -u ROAMER_SESSION '" ROAMER_DIR "/COMMAND.COM' /C VER\n", true);
    machine.keys("");
    auto result = machine.run("COMMAND.COM", {"/C", "SECOND"});
    EXPECT_EQ(result.exit_code, 2) << result.err;
    // The refused one first, then the first one, ending with its program's code.
    EXPECT_EQ(machine.trace(), "COMMAND.COM exit 2\nCOMMAND.COM exit 2\n");
}

} // namespace

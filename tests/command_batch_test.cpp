// Batch files over the in-memory machine: reading at offsets, substitution,
// ECHO, IF, GOTO, CALL and chaining, PAUSE, failures.
#include <gtest/gtest.h>

#include "platform/command/batch.h"
#include "tests/command_fake.h"

namespace {

using command_test::FakeMachine;

// The function gets bytes read from the file and the offset they start at, and returns the line
// with the absolute offset of the next one. That offset counts every byte used, carriage returns
// and line feed included: "abc\r\n" is five bytes, so 105. Carriage returns are dropped from the
// text wherever they stand, and a last line without a line feed still counts.
TEST(CommandBatchLine, EndsAtLineFeedOrByte26) {
    struct Case {
        const char* bytes;
        std::size_t size;
        bool has_line;
        const char* text;
        long next; // offset 100 + bytes used
    };
    const Case cases[] = {
        {"abc\r\ndef", 8, true, "abc", 105},
        {"abc\ndef", 7, true, "abc", 104},
        {"last", 4, true, "last", 104},
        {"a\rb\r\n", 5, true, "ab", 105},
        {"\r\n", 2, true, "", 102},
        {"ab\x1a"
         "cd",
         5, true, "ab", 102}, // the next read starts on byte 26
        {"\x1a"
         "cd",
         3, false, "", 0},
        {"", 0, false, "", 0},
    };
    for (const Case& c : cases) {
        // The size is passed along so that the view does not depend on a terminator.
        auto line = command::split_batch_line(std::string_view(c.bytes, c.size), 100);
        ASSERT_EQ(line.has_value(), c.has_line) << c.bytes;
        // Without a line there is no text or offset to compare; those columns are only fillers.
        if (!line) continue;
        EXPECT_EQ(line->text, c.text);
        EXPECT_EQ(line->next, c.next) << c.bytes;
    }
}

// The first argument is the batch name, so %0 gives run.bat. A digit takes just one character and
// needs no closing percent sign, which is how "%1%GAME%%2" splits into %1, %GAME% and %2. Missing
// arguments and unset variables become empty, and variable names match without regard to case.
TEST(CommandBatchLine, SubstitutesArgumentsAndEnvironment) {
    FakeMachine m;
    m.environment.push_back("GAME=doom");
    std::vector<std::string> args = {"run.bat", "one", "two"};
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"%0 %1 %2", "run.bat one two"},
        {"[%3][%9]", "[][]"},
        {"100%% sure", "100% sure"},
        {"%GAME%.exe", "doom.exe"},
        {"%game%", "doom"},
        {"x%UNSET%y", "xy"},
        {"%1%GAME%%2", "onedoomtwo"},
        {"lone % sign", "lone  sign"},
        {"end%", "end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command::substitute(m.shell, c.line, args), c.expected) << c.line;
}

TEST(CommandBatch, RewrittenWhileRunningGoesOnAtTheSavedOffset) {
    FakeMachine m;
    std::string before = "@echo off\r\nrem two\r\nc:\\bin\\launch -DO\r\necho old four\r\n";
    std::string after = "@echo off\r\nrem two\r\nc:\\bin\\launch -NO\r\necho new four\r\n";
    ASSERT_EQ(before.find("echo"), after.find("echo")); // line 3 keeps its length
    m.files["C:\\ROAMER.BAT"] = before;
    m.programs["C:\\BIN\\LAUNCH.EXE"] = [&](const std::vector<std::string>&, programs::Redirect) {
        m.files["C:\\ROAMER.BAT"] = after;
        return 0;
    };
    m.run("roamer");
    EXPECT_EQ(m.ran, (std::vector<std::string>{"C:\\BIN\\LAUNCH.EXE -DO"}));
    EXPECT_EQ(m.console, "new four\n");
}

// CALL keeps the caller waiting and goes back to it, while a plain batch name replaces the caller,
// whose remaining lines are never read. B.BAT has no @echo off of its own: it takes over the echo
// state, so its line is not shown.
TEST(CommandBatch, CallReturnsAndAPlainBatchNameChains) {
    FakeMachine m;
    m.files["C:\\B.BAT"] = "echo in b %1\r\n";
    m.files["C:\\CALLS.BAT"] = "@echo off\r\ncall b.bat x\r\necho back\r\n";
    m.files["C:\\CHAINS.BAT"] = "@echo off\r\nb y\r\necho not reached\r\n";
    m.run("calls");
    EXPECT_EQ(m.console, "in b x\nback\n");
    m.console.clear();
    m.run("chains");
    EXPECT_EQ(m.console, "in b y\n");
    EXPECT_TRUE(m.shell.batches.empty());
    EXPECT_TRUE(m.shell.echo); // echo is on again at the prompt
}

TEST(CommandBatch, CallRunsAProgramAndTheRestartBatchRuns) {
    // The restart batch's shape: call a program, a blank line, pause, restart.
    FakeMachine m;
    m.program("C:\\GAMES\\PLAY.EXE", 0);
    m.program("C:\\BIN\\AGAIN.EXE", 0);
    m.files["C:\\RMRSTART.BAT"] =
        "@echo off\r\ncall C:\\GAMES\\PLAY.EXE\r\necho.\r\npause\r\nagain\r\n";
    // The batch name here is the command of an IF, and it chains just as it would on a line of its
    // own, so the line after it must not run.
    m.files["C:\\L.BAT"] =
        "@echo off\r\nif exist c:\\rmrstart.bat c:\\rmrstart\r\necho not reached\r\n";
    // PAUSE takes this single key; the check at the end shows that it was used up.
    m.keys = {' '};
    m.run("l");
    EXPECT_EQ(m.ran, (std::vector<std::string>{"C:\\GAMES\\PLAY.EXE", "C:\\BIN\\AGAIN.EXE"}));
    EXPECT_EQ(m.console, "\nPress any key to continue . . .\n");
    EXPECT_TRUE(m.keys.empty());
}

// ERRORLEVEL n holds when the last exit code is n or more: with 3, the tests for 3 and 0 pass and
// the one for 4 fails. The IF and ECHO lines in between must leave that code alone. The quotes
// around %2 keep the comparison whole when the argument is missing. A level that is no number and
// an IF without a command each give a syntax error, and the batch goes on after the first.
TEST(CommandBatch, IfExistErrorlevelAndComparison) {
    FakeMachine m;
    m.program("C:\\BIN\\THREE.EXE", 3);
    m.files["C:\\HERE.TXT"] = "x";
    m.files["C:\\T.BAT"] = "@echo off\r\n"
                           "three\r\n"
                           "if errorlevel 3 echo ge3\r\n"
                           "if errorlevel 4 echo ge4\r\n"
                           "if not errorlevel 4 echo lt4\r\n"
                           "if errorlevel 0 echo ge0\r\n"
                           "if exist c:\\here.txt echo here\r\n"
                           "if exist c:\\gone.txt echo gone\r\n"
                           "if not exist c:\\gone.txt echo not gone\r\n"
                           "if %1==yes echo said yes\r\n"
                           "if \"%2\"==\"\" echo no second\r\n"
                           "if NOT a==b echo differ\r\n"
                           "if errorlevel x echo bad\r\n"
                           "if exist c:\\here.txt\r\n";
    m.run("t yes");
    EXPECT_EQ(m.console, "ge3\nlt4\nge0\nhere\nnot gone\nsaid yes\nno second\ndiffer\n"
                         "Syntax error\nSyntax error\n");
}

// A line is shown according to the echo state before it runs, so "echo off" itself still appears
// and the lines after it do not. ECHO alone reports the state, and "echo." prints an empty line.
TEST(CommandBatch, EchoOnShowsThePromptAndTheLineAndAtHides) {
    FakeMachine m;
    m.cwd = "C:\\GAMES";
    m.files["C:\\GAMES\\E.BAT"] = "echo hi\r\n@echo quiet\r\necho\r\necho off\r\necho\r\necho.\r\n";
    m.run("e");
    // An empty line before each echoed prompt, as DOS shows a batch.
    EXPECT_EQ(m.console, "\nC:\\GAMES>echo hi\nhi\nquiet\n\nC:\\GAMES>echo\nECHO is on\n"
                         "\nC:\\GAMES>echo off\nECHO is off\n\n");
}

// Only the first word of a label line counts, so "Later" finds ":LATER now". A label that is not
// found ends the batch instead of going on with the next line.
TEST(CommandBatch, GotoFindsLabelsWithoutCaseAndReportsAMissingOne) {
    FakeMachine m;
    m.files["C:\\G.BAT"] = "@echo off\r\ngoto Later\r\necho skipped\r\n:LATER now\r\necho after\r\n"
                           "goto :nowhere\r\necho not reached\r\n";
    m.run("g");
    EXPECT_EQ(m.console, "after\nLabel not found\n");
    EXPECT_TRUE(m.shell.batches.empty());
}

TEST(CommandBatch, PauseTakesOneKeyWithBothBytesOfAnExtendedKey) {
    FakeMachine m;
    m.files["C:\\P.BAT"] = "@echo off\r\npause\r\npause\r\necho done\r\n";
    // An extended key arrives as 0 and then its code. If the first PAUSE took only the 0, the 81
    // would answer the second one and x would be left in the queue beside y.
    m.keys = {0, 81, 'x', 'y'}; // PgDn, then x
    m.run("p");
    EXPECT_EQ(m.keys, (std::deque<int>{'y'}));
    EXPECT_NE(m.console.find("done"), std::string::npos);
    m.keys.clear(); // at the end of input PAUSE goes on
    m.console.clear();
    m.run("p");
    EXPECT_NE(m.console.find("done"), std::string::npos);
}

// Neither an unknown name nor a program that fails to start touches the error level, so the 2 from
// TWO.EXE is still there for the IF. DEAD.EXE is found as a file and its start is attempted, which
// is why it appears in the list of runs, but it has no entry among the programs.
TEST(CommandBatch, MissingCommandAndProgramThatCannotStartLetTheBatchGoOn) {
    FakeMachine m;
    m.program("C:\\BIN\\TWO.EXE", 2);
    m.files["C:\\BIN\\DEAD.EXE"] = "MZ"; // exists, but nothing can run it
    m.files["C:\\F.BAT"] = "@echo off\r\ntwo\r\nnosuch\r\ndead\r\nif errorlevel 2 echo still 2\r\n";
    m.run("f");
    EXPECT_EQ(m.console, "Bad command or file name\nstill 2\n");
    EXPECT_EQ(m.ran.back(), "C:\\BIN\\DEAD.EXE");
    EXPECT_EQ(m.shell.errorlevel, 2);
    EXPECT_EQ(m.shell.exit_status, 1); // the last command did not run
}

// The program itself returns 0, so it is the flag and not the exit code that stops INNER and,
// through the CALL, OUTER as well. The command given afterwards must run normally, so the flag may
// not outlast the batches it ended.
TEST(CommandBatch, AbortEndsEveryBatchButNotTheShell) {
    FakeMachine m;
    m.programs["C:\\BIN\\DISK.EXE"] = [&](const std::vector<std::string>&, programs::Redirect) {
        m.shell.aborted = true; // what the critical-error handler records on Abort
        return 0;
    };
    m.files["C:\\INNER.BAT"] = "disk\r\necho inner goes on\r\n";
    m.files["C:\\OUTER.BAT"] = "@echo off\r\ncall inner\r\necho outer goes on\r\n";
    m.run("outer");
    EXPECT_EQ(m.console, "");
    EXPECT_TRUE(m.shell.batches.empty());
    m.run("echo next");
    EXPECT_EQ(m.console, "next\n");
}

// The batch deletes itself during its first line; reading the second then finds no file, reports
// it and ends. The first line shows with its prompt because echo is on at the start.
TEST(CommandBatch, MissingBatchFileIsReported) {
    FakeMachine m;
    m.files["C:\\GONE.BAT"] = "eraser\r\necho x\r\n";
    m.programs["C:\\BIN\\ERASER.EXE"] = [&](const std::vector<std::string>&, programs::Redirect) {
        m.files.erase("C:\\GONE.BAT");
        return 0;
    };
    m.run("gone");
    EXPECT_EQ(m.console, "\nC:\\>eraser\nBatch file missing\n");
}

// INNER begins with the echo off it got from OUTER, so its "echo on" line is not shown but the
// next one is. On return OUTER's own state is back in force.
TEST(CommandBatch, ACalledBatchsEchoStateEndsWithIt) {
    FakeMachine m;
    m.files["C:\\INNER.BAT"] = "echo on\r\necho inner\r\n";
    m.files["C:\\OUTER.BAT"] = "@echo off\r\ncall inner\r\necho after\r\n";
    m.run("outer");
    // INNER's later line is echoed; OUTER's next line is not.
    EXPECT_EQ(m.console, "\nC:\\>echo inner\ninner\nafter\n");
}

// Blanks between SET and the name are dropped, but one before the equals sign belongs to the name,
// so the first variable is called "B " with the value " x". The blank at the end of the second
// line stays in the value.
TEST(CommandBatch, SetKeepsTheBlanksOfNameAndValue) {
    FakeMachine m;
    // Emptied first so that the comparison can cover the whole environment.
    m.environment.clear();
    m.run("set B = x");
    m.run("set  C=y ");
    EXPECT_EQ(m.environment, (std::vector<std::string>{"B = x", "C=y "}));
}

} // namespace

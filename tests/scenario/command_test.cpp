// COMMAND.COM on a headless machine: batch files on real drives, internal
// commands, host programs, the prompt, and critical errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;

// A host program of the machine: records its directory and words, exits 4.
const char* record_script = "#!/bin/sh\necho \"ran in $(pwd) with $*\"\nexit 4\n";

TEST(CommandScenario, RewrittenBatchGoesOnAtLineFour) {
    Machine m;
    m.keys("");
    // Rewrites line 3 to the same length while the batch runs it.
    m.write(m.drive('C') / "REWRITE.EXE",
            "#!/bin/sh\nsed -i 's/-DOIT/-NOIT/; s/old four/new four/' \"$1\"\n", true);
    // The host script receives the batch's real path as its first word because sed knows nothing
    // of DOS drives. sed -i puts a new file in place of the old one, so a handle kept open across
    // the call would still read the old text.
    m.write(m.drive('C') / "L.BAT", "@echo off\r\nrem two\r\nrewrite " +
                                        (m.drive('C') / "L.BAT").string() +
                                        " -DOIT\r\necho old four\r\n");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "l"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "new four\n");
    EXPECT_NE(Machine::read(m.drive('C') / "L.BAT").find("-NOIT"), std::string::npos);
}

TEST(CommandScenario, HostProgramRunsInTheDosDirectoryWithItsWords) {
    Machine m;
    m.keys("");
    fs::path games = m.drive('C') / "GAMES";
    m.write(games / "PLAY.EXE", record_script, true);
    // IF ERRORLEVEL n holds for codes of n or more, so the two tests together pin the script's
    // code to exactly 4. ECHO and IF leave that code alone, which is why the shell itself also
    // ends with 4.
    m.write(m.drive('C') / "RMRSTART.BAT",
            "@echo off\r\ncd \\games\r\ncall C:\\GAMES\\PLAY.EXE /fad \"a b\"\r\n"
            "if errorlevel 4 echo four\r\nif not errorlevel 5 echo below five\r\n");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "rmrstart"});
    EXPECT_EQ(r.exit_code, 4) << r.err;
    EXPECT_EQ(r.out, "ran in " + games.string() + " with /fad a b\nfour\nbelow five\n");
}

TEST(CommandScenario, MissingCommandAndProgramThatCannotStart) {
    Machine m;
    m.keys("");
    m.write(m.drive('C') / "OLD.EXE", "MZ\x90\x00", false);
    scenario::Result r = m.run("COMMAND.COM", {"/C", "nosuch"});
    EXPECT_EQ(r.out, "Bad command or file name\n");
    EXPECT_EQ(r.exit_code, 1);
}

// Every way a DOS binary fails to start is one line saying why, ERRORLEVEL
// 255, and the batch goes on.
TEST(CommandScenario, ADosBinaryThatCannotStartSaysWhyAndTheBatchGoesOn) {
    Machine m;
    m.keys("");
    m.write(m.drive('C') / "OLD.EXE", "MZ\x90\x00", false);
    m.write(m.drive('C') / "T.BAT",
            "@echo off\r\nold\r\nif errorlevel 255 echo went on with 255\r\n");
    fs::path bin = m.root() / "bin", plain = m.root() / "plain";
    // A dosbox that ends before it runs anything.
    m.write(bin / "dosbox", "#!/bin/sh\nexit 3\n", true);
    m.write(plain, "#!/bin/sh\n", false);
    const char* saved = std::getenv("PATH");
    std::string old = saved ? saved : "";
    struct Case {
        std::string emulator, path, line;
    } cases[] = {
        {"", old, "no DOS emulator is set in the machine file"},
        {"dosbox", "/nonexistent",
         "DOSBox is not installed (apt install dosbox), or set dos_emulator in the machine file"},
        {"/nonexistent/emu {program} -exit", old, "the DOS emulator /nonexistent/emu is missing"},
        {"/", old, "the DOS emulator / is a folder"},
        {plain.string(), old, "the DOS emulator " + plain.string() + " is not executable"},
        {"dosbox", bin.string() + ":" + old, "DOSBox ended before the program started"},
    };
    for (const Case& one : cases) {
        m.set("programs", "dos_emulator = " + one.emulator);
        ::setenv("PATH", one.path.c_str(), 1);
        scenario::Result r = m.run("COMMAND.COM", {"/C", "t"});
        ::setenv("PATH", old.c_str(), 1);
        EXPECT_EQ(r.out, "Cannot run C:\\OLD.EXE: " + one.line + "\nwent on with 255\n")
            << one.emulator << "\n"
            << r.err;
        EXPECT_EQ(r.exit_code, 255) << one.emulator; // the last program's code
    }
}

TEST(CommandScenario, DirListsTheFixtureInBothLayouts) {
    Machine m;
    m.keys("");
    fs::path games = m.drive('C') / "GAMES";
    m.write(games / "PLAY.EXE", std::string(1234, 'x'));
    m.write(games / "readme.txt", "hello\r\n");
    m.write(games / ".hidden", "dot-files are hidden");
    fs::create_directories(games / "SAVES");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "dir c:\\games"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Entries in the directory's order; the first 22 columns hold name,
    // extension and size, the date and time follow.
    std::string out = r.out;
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the header.
    EXPECT_EQ(out.rfind(" Volume in drive C has no label\n Directory of C:\\GAMES\n\n", 0), 0u)
        << out;
    // The leading newline ties each entry to column one. Sizes are right-aligned to end at column
    // 22: "PLAY", padded to 8, a space, "EXE", then 1234 in the last 10 columns. The host's
    // readme.txt appears in upper case.
    for (const char* line :
         {"\n.            <DIR>     ", "\n..           <DIR>     ", "\nPLAY     EXE      1234 ",
          "\nREADME   TXT         7 ", "\nSAVES        <DIR>     "})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("HIDDEN"), std::string::npos);
    // The count takes in directories and the two dot entries: ., .., PLAY.EXE, README.TXT and
    // SAVES make 5. The bytes are 1234 + 7 = 1241; the hidden file's 20 would have made it 1261.
    EXPECT_NE(out.find("\n        5 file(s)       1241 bytes\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" bytes free\n"), std::string::npos);

    r = m.run("COMMAND.COM", {"/C", "dir/w c:\\games\\*.*"});
    for (const char* cell :
         {"[.]             ", "[..]            ", "PLAY.EXE", "README.TXT", "[SAVES]"})
        EXPECT_NE(r.out.find(cell), std::string::npos) << cell << "\n" << r.out;
    EXPECT_NE(r.out.find("\n        5 file(s)       1241 bytes\n"), std::string::npos);
}

TEST(CommandScenario, FileCommandsAndTheirMessages) {
    Machine m;
    m.keys("");
    m.write(m.drive('C') / "A.TXT", "alpha\r\n");
    m.write(m.drive('C') / "B.TXT", "beta\r\n");
    // The file X inside keeps RD from removing FULL.
    fs::create_directories(m.drive('C') / "FULL");
    m.write(m.drive('C') / "FULL" / "X", "x");
    // The order matters: LIST.TXT is made only after the copy, so *.txt matches just A.TXT and
    // B.TXT. The second MD OUT fails because the first one made it, and each failing command
    // prints its message and lets the batch go on.
    m.write(m.drive('C') / "T.BAT",
            "@echo off\r\nmd out\r\ncopy *.txt out\r\ntype out\\b.txt\r\nren out\\a.txt c.txt\r\n"
            "ren out\\nope.txt d.txt\r\ndel out\\b.txt\r\ndir out /w > list.txt\r\n"
            "type list.txt | find\r\nmd out\r\nrd full\r\ncd nowhere\r\nq:\r\n"
            "type nope.txt\r\ncopy nope.txt out\r\n");
    // Stands in for DOS's FIND at the end of the pipe and prints how many lines contain TXT.
    m.write(m.drive('C') / "FIND.EXE", "#!/bin/sh\ngrep -c TXT\n", true);
    scenario::Result r = m.run("COMMAND.COM", {"/C", "t"});
    EXPECT_EQ(r.out, "A.TXT\nB.TXT\n        2 file(s) copied\n" // a wildcard lists its files
                     "beta\n"
                     "Duplicate file name or file not found\n"
                     "1\n" // only C.TXT is left in OUT
                     "Unable to create directory\n"
                     "Invalid path, not directory,\nor directory not empty\n"
                     "Invalid directory\n"
                     "Invalid drive specification\n"
                     "File not found\n"
                     "File not found\n        0 file(s) copied\n")
        << r.err;
    // New entries take the case the batch typed, so the host path is lower case here.
    EXPECT_TRUE(fs::exists(m.drive('C') / "out" / "c.txt"));
    EXPECT_EQ(Machine::read(m.drive('C') / "out" / "c.txt"), "alpha\r\n");
}

TEST(CommandScenario, InteractivePromptReadsTheKeyScript) {
    Machine m;
    fs::create_directories(m.drive('C') / "GAMES");
    // Backspace removes the y, so ECHO prints only x. Ctrl+c drops "nosuch" before it runs, hence
    // no bad-command message, and the x after PAUSE is the key it waits for.
    m.keys("\"cd games\" Enter \"echo xy\" Backspace Enter \"nosuch\" Ctrl+c "
           "\"pause\" Enter x \"exit\" Enter");
    scenario::Result r = m.run("COMMAND.COM");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The first prompt gets a line of its own, like every later one.
    EXPECT_EQ(r.out, "\nC:\\>cd games\n\nC:\\GAMES>echo xy\b \b\nx\n\nC:\\GAMES>nosuch^C\n"
                     "C:\\GAMES>pause\nPress any key to continue . . .\n\nC:\\GAMES>exit\n");
}

TEST(CommandScenario, AbortAtTheCriticalErrorCancelsTheBatchNotTheShell) {
    Machine m;
    m.map_drive('A', true, false); // removable, not inserted
    m.write(m.drive('C') / "T.BAT", "@echo off\r\ndir a:\r\necho not reached\r\n");
    // The single a answers the error box without Enter; the lines after it are typed at the prompt
    // of the shell that survived.
    m.keys("\"t\" Enter a \"echo shell goes on\" Enter \"exit\" Enter");
    scenario::Result r = m.run("COMMAND.COM");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Not ready reading drive A\nAbort, Retry, Fail?a\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("not reached"), std::string::npos);
    EXPECT_NE(r.out.find("shell goes on\n"), std::string::npos);
}

// A host program COMMAND.COM runs that prints COMMAND.COM's peak memory
// (VmHWM, in KiB), so a test sees it after the lines before it have run.
const char* const peak_script = "#!/bin/sh\ngrep VmHWM /proc/$PPID/status\n";

long peak_kib(const std::string& out) {
    std::size_t at = out.find("VmHWM:");
    return at == std::string::npos ? -1 : std::stol(out.substr(at + 6));
}

// A batch that calls itself stops at the nesting limit with one line: its
// copies end, the batch that called it goes on, and so does the prompt; the
// memory stays small (unbounded, it grew by megabytes a second).
TEST(CommandScenario, ABatchThatCallsItselfStopsAtTheNestingLimit) {
    Machine m;
    fs::path c = m.drive('C');
    m.write(c / "SELF.BAT", "echo deeper\r\ncall C:\\SELF.BAT\r\necho not after the limit\r\n");
    m.write(c / "PEAK.COM", peak_script, true);
    m.write(c / "T.BAT", "@echo off\r\ncall self\r\necho the caller goes on\r\n");
    m.keys("\"t\" Enter \"peak\" Enter \"exit\" Enter");
    scenario::Result r = m.run("COMMAND.COM");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // 100 batches deep (T.BAT and 99 copies of SELF.BAT), the 100th copy is refused.
    std::string deeper;
    for (int copy = 0; copy < 99; ++copy) deeper += "deeper\n";
    EXPECT_NE(r.out.find("C:\\>t\n" + deeper +
                         "Batch nesting too deep\nthe caller goes on\n\n"
                         "C:\\>peak\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("not after the limit"), std::string::npos);
    long peak = peak_kib(r.out);
    EXPECT_GT(peak, 0) << r.out;
    // Against the same COMMAND.COM at its prompt, which a sanitizer build
    // makes several times larger: the hundred batches cost little over it.
    Machine idle;
    idle.write(idle.drive('C') / "PEAK.COM", peak_script, true);
    idle.keys("\"peak\" Enter \"exit\" Enter");
    long idle_peak = peak_kib(idle.run("COMMAND.COM").out);
    ASSERT_GT(idle_peak, 0);
    EXPECT_LT(peak - idle_peak, 8 * 1024) << peak << " KiB against " << idle_peak;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peak, 32 * 1024);
#endif
}

// Redirection opens its target as the machine's open does: a FIFO, a
// dangling link or a link to a device is refused at once, never waited on
// nor written through.
TEST(CommandScenario, RedirectionNeverBlocksNorWritesOutsideTheDrive) {
    Machine m;
    m.keys("");
    fs::path c = m.drive('C');
    // Opening a FIFO for writing normally waits for a reader, and none ever comes here.
    ASSERT_EQ(::mkfifo((c / "FIFO.TXT").c_str(), 0666), 0);
    fs::path outside = m.root() / "outside.txt";
    // The target does not exist, so a plain create would follow the link and make it outside the
    // drive.
    fs::create_symlink(outside, c / "OUT.TXT");
    fs::create_symlink("/dev/null", c / "DEV.TXT");
    // The host names as the batch spells them: another case would be a new file.
    m.write(c / "T.BAT", "@echo off\r\necho x > FIFO.TXT\r\necho x >> OUT.TXT\r\n"
                         "echo x > OUT.TXT\r\necho x > DEV.TXT\r\ntype x < FIFO.TXT\r\n"
                         "echo done\r\n");
    // A refused redirection skips its command: no x is printed, and TYPE adds no second message
    // about its own missing file.
    scenario::Result r = m.run("COMMAND.COM", {"/C", "t"});
    // Read, the FIFO is no DOS file at all: it is not found.
    EXPECT_EQ(r.out, "Access denied\nAccess denied\nAccess denied\nAccess denied\n"
                     "File not found\ndone\n")
        << r.err;
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(fs::is_fifo(c / "FIFO.TXT"));
    EXPECT_TRUE(fs::is_symlink(c / "DEV.TXT"));
    // The three special entries and T.BAT make 4; a refused redirection leaves nothing new behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(c), fs::directory_iterator()), 4);
}

TEST(CommandScenario, NulAndConOnAnotherDriveAreDevices) {
    Machine m;
    m.keys("");
    fs::path d = m.map_drive('D');
    m.write(d / "SUB" / "X.TXT", "x\r\n");
    // A device name counts with a drive, a path or an extension, so nul.txt swallows its text too.
    // IF EXIST dir\nul is true only when the directory exists.
    m.write(m.drive('C') / "T.BAT",
            "@echo off\r\nd:\r\ncd sub\r\ncopy x.txt nul\r\ncopy x.txt con\r\n"
            "echo to con > con\r\necho gone > d:\\sub\\nul.txt\r\ncopy x.txt c:nul\r\n"
            "if exist d:\\sub\\nul echo sub is there\r\nif exist d:\\none\\nul echo wrong\r\n");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "t"});
    // "to con " keeps the space typed before the > sign.
    EXPECT_EQ(r.out, "        1 file(s) copied\nx\n        1 file(s) copied\nto con \n"
                     "        1 file(s) copied\nsub is there\n")
        << r.err;
    std::vector<std::string> names;
    // Both drives are searched, since a device name taken for a file would leave a NUL or CON
    // entry on either one. The names are sorted because directory iteration has no fixed order.
    for (const fs::path& top : {d, m.drive('C')})
        for (const auto& entry : fs::recursive_directory_iterator(top))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SUB", "T.BAT", "X.TXT"}));
}

} // namespace

// Starting programs: host scripts with their arguments, working directory
// and exit status; DOS binaries through the emulator; system and spawnv.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/programs/program_line.h"
#include "platform/programs/programs.h"
#include "platform/session/machine.h"

namespace {

namespace fs = std::filesystem;

// Writes each argument on its own line, then the working directory.
constexpr const char* show_script = "#!/bin/sh\n"
                                    "out=\"$(dirname \"$0\")/shown.txt\"\n"
                                    ": > \"$out\"\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                                    "printf 'cwd=%s\\n' \"$(pwd -P)\" >> \"$out\"\n";

// Each test gets a temporary host folder of its own, whose subfolder c serves as drive C:. The
// machine's configuration and state are globals, so SetUp keeps copies and starts from fresh
// values, and TearDown puts the copies back. Without that, a drive or emulator set by one test
// would leak into the next.
class Programs : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_config = machine::config;
        saved_state = machine::state;
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
        // Afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "roamer-programs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The script reports pwd -P, which resolves symbolic links. If the temporary folder is
        // reached through a link, only the canonical path matches that output.
        root = fs::canonical(pattern);
        c = root / "c";
        fs::create_directories(c / "sub");
        machine::config = machine::Config{};
        // Drives count from A: as 0, so index 2 is C:, here and in state.cwd.
        machine::config.drives[2] = {true, false, c.string()};
        machine::state = machine::State{};
        // dos::system finds its command interpreter here, so the script records what it is handed.
        machine::state.environment = {"COMSPEC=C:\\SHOW.SH"};
        write("show.sh", show_script, true);
    }
    void TearDown() override {
        // With an error code remove_all reports failure instead of throwing, so the globals below
        // are still put back.
        std::error_code ignored;
        fs::remove_all(root, ignored);
        machine::config = saved_config;
        machine::state = saved_state;
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before its mode is set and before anything runs it.
    void write(const std::string& name, const std::string& bytes, bool executable) {
        std::ofstream(c / name, std::ios::binary) << bytes;
        fs::permissions(c / name, executable ? fs::perms::owner_all
                                             : fs::perms::owner_read | fs::perms::owner_write);
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The script empties its file at each start, so this is the output of the last run only.
    std::string shown() { return read(c / "shown.txt"); }

    // Runs body with standard output going to a file; what it wrote.
    template <typename Body> std::string captured_output(Body body) {
        // Text still buffered from before must go to the real output, not into the file.
        std::fflush(stdout);
        int saved = dup(1);
        fs::path file = root / "stdout.txt";
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Replacing descriptor 1 itself, rather than a C++ stream, also catches what a child
        // process writes.
        dup2(fd, 1);
        ::close(fd);
        body();
        // Flushed while descriptor 1 is still the file; later, body's buffered text would land in
        // the real output.
        std::fflush(stdout);
        dup2(saved, 1);
        ::close(saved);
        return read(file);
    }

    fs::path root, c;
    machine::Config saved_config;
    machine::State saved_state;
};

TEST_F(Programs, HostScriptGetsItsArgumentsVerbatimInTheCurrentDirectory) {
    machine::state.cwd[2] = "SUB";
    // A shell given these unquoted would split the second, run touch, expand the star and drop the
    // empty one.
    std::vector<std::string> args = {
        "plain", "two words", "a;touch injected", "$(touch injected)", "`touch injected`", "*", ""};
    EXPECT_EQ(programs::run("C:\\SHOW.SH", args), 0);
    std::string expected;
    for (const std::string& arg : args) expected += arg + "\n";
    // The empty last argument leaves a blank line just before this one.
    expected += "cwd=" + (c / "sub").string() + "\n";
    EXPECT_EQ(shown(), expected);
    // No shell ever saw the arguments.
    EXPECT_FALSE(fs::exists(c / "sub" / "injected"));
    // Checks the drive's root too, in case a command had run there instead of in SUB.
    EXPECT_FALSE(fs::exists(c / "injected"));
}

TEST_F(Programs, ExitStatusComesBackAndMinusOneWhenNothingStarts) {
    write("seven.sh", "#!/bin/sh\nexit 7\n", true);
    write("elf.exe", read("/bin/true"), true);
    write("noexec.sh", "#!/bin/sh\nexit 0\n", false);
    write("notes.txt", "just text\n", true);
    write("bad.sh", "#!/nonexistent/interpreter\n", true);
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"C:\\SEVEN.SH", 7},     {"c:/seven.sh", 7}, // any case, either slash
        {"C:\\ELF.EXE", 0}, // a host ELF file named like a DOS program runs directly
        {"C:\\MISSING.EXE", -1}, {"C:\\NOPE\\X.EXE", -1}, {"C:\\NOEXEC.SH", -1}, // not executable
        {"C:\\NOTES.TXT", -1}, // neither a host program nor .COM/.EXE
        {"C:\\BAD.SH", -1},    // its interpreter is missing
        {"Q:\\X.EXE", -1},     // no such drive
        {"C:\\SUB", -1},       // a directory
    };
    for (const Case& one : cases) EXPECT_EQ(programs::run(one.path, {}), one.status) << one.path;
}

TEST_F(Programs, RedirectedOutputAndHeadlessInput) {
    // cat copies its input until the end. From /dev/null that comes at once, so nothing appears
    // between the two echoes.
    write("copy.sh", "#!/bin/sh\necho start\ncat\necho end\n", true);
    machine::config.headless = true; // the child's input is /dev/null
    fs::path out = root / "out.txt";
    // O_CLOEXEC closes this descriptor itself in the child, so the output arrives only if run
    // gives the child a duplicate.
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(programs::run("C:\\COPY.SH", {}, {-1, fd}), 0);
    ::close(fd);
    EXPECT_EQ(read(out), "start\nend\n");
}

// Every way a DOS binary fails to start is one line saying why, and 255.
TEST_F(Programs, ADosBinaryThatCannotStartSaysWhyAndGives255) {
    write("game.exe", "MZ\x90\x00", false);
    write("plain.sh", "#!/bin/sh\n", false);                    // not executable
    write("garbage", std::string("\x01\x02\x03\x04", 4), true); // no program the host knows
    // DOSBox is not installed when the PATH holds only a folder and a
    // file that cannot run by its name.
    fs::create_directories(root / "folder" / "dosbox");
    fs::create_directories(root / "file");
    std::ofstream(root / "file" / "dosbox") << "#!/bin/sh\n";
    const char* saved_path = std::getenv("PATH");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string old_path = saved_path ? saved_path : "";
    setenv("PATH", ((root / "folder").string() + ":" + (root / "file").string()).c_str(), 1);
    std::string before = "Cannot run C:\\GAME.EXE: ";
    // Only the emulator's first word names the program, so "noemu -x" is reported as noemu. The
    // garbage file exists and is executable, so it fails only when the system tries to execute it,
    // and the line ends in the system's own error text.
    struct Case {
        std::string emulator;
        std::string line;
    } cases[] = {
        {"", "no DOS emulator is set in the machine file"},
        {"dosbox",
         "DOSBox is not installed (apt install dosbox), or set dos_emulator in the machine file"},
        {"/nonexistent/emu {program}", "the DOS emulator /nonexistent/emu is missing"},
        {"/", "the DOS emulator / is a folder"},
        {(c / "plain.sh").string(),
         "the DOS emulator " + (c / "plain.sh").string() + " is not executable"},
        {"noemu -x", "the DOS emulator noemu is not on the PATH"},
        {(c / "garbage").string(), "the DOS emulator " + (c / "garbage").string() +
                                       " could not be started: Exec format error"},
    };
    for (const Case& one : cases) {
        machine::config.dos_emulator = one.emulator;
        int status = 0;
        std::string out = captured_output([&] { status = programs::run("C:\\GAME.EXE", {"/x"}); });
        EXPECT_EQ(status, 255) << one.emulator;
        // Comparing the whole output also proves that nothing else was printed.
        EXPECT_EQ(out, before + one.line + "\n") << one.emulator;
    }
    // EXPECT carries on after a mismatch, so the PATH is put back even when a case above fails.
    setenv("PATH", old_path.c_str(), 1);
}

TEST_F(Programs, DosBinaryRunsThroughTheEmulator) {
    // The file is not executable on the host: a DOS program only has to be handed to the emulator.
    write("game.com", "\xcd\x20", false);
    // The "emulator" is the show script: it records the line it was given.
    machine::config.dos_emulator =
        (c / "show.sh").string() + "  -conf x.conf {program}\t-c {args} -exit";
    // The double space and the tab in the setting separate words without producing empty ones, and
    // "a b" stays one argument where {args} stood.
    EXPECT_EQ(programs::run("C:\\GAME.COM", {"/w7", "a b"}), 0);
    EXPECT_EQ(shown(), "-conf\nx.conf\n" + (c / "game.com").string() +
                           "\n-c\n/w7\na b\n-exit\ncwd=" + c.string() + "\n");
}

// A placeholder counts only as a word of its own, so --file={program} is passed on unchanged and
// the path is still appended. What the setting does not place goes at the end, program first and
// then arguments.
TEST(EmulatorLine, PlaceholdersBecomeWholeWordsOrAreAppended) {
    struct Case {
        const char* emulator;
        std::vector<std::string> words;
    } cases[] = {
        {"dosbox {program} -exit", {"dosbox", "/h/G.EXE", "-exit", "x y", "$z"}},
        {"dosbox", {"dosbox", "/h/G.EXE", "x y", "$z"}},
        {"emu {args} -- {program}", {"emu", "x y", "$z", "--", "/h/G.EXE"}},
        {"emu --file={program}", {"emu", "--file={program}", "/h/G.EXE", "x y", "$z"}},
    };
    for (const Case& one : cases)
        EXPECT_EQ(programs::emulator_line(one.emulator, "/h/G.EXE", {"x y", "$z"}), one.words)
            << one.emulator;
}

TEST_F(Programs, SystemRunsComspecWithSlashCAndTheLineAsOneArgument) {
    EXPECT_EQ(dos::system("dir a;b > x"), 0);
    EXPECT_EQ(shown(), "/C\ndir a;b > x\ncwd=" + c.string() + "\n");
    EXPECT_EQ(dos::system(""), 0); // interactive: no argument
    EXPECT_EQ(shown(), "cwd=" + c.string() + "\n");
    // Replaces the whole environment, which removes the COMSPEC from SetUp.
    machine::state.environment = {"PATH=C:\\"};
    EXPECT_EQ(dos::system("ver"), -1); // no COMSPEC
}

TEST_F(Programs, SpawnvPassesArgvAfterTheProgramsOwnName) {
    // Arrays rather than literals, because argv holds pointers to non-const char.
    char name[] = "SHOW.SH", first[] = "/fad", second[] = "/w7";
    char* argv[] = {name, first, second, nullptr};
    EXPECT_EQ(dos::spawnv(dos_values::spawn_wait, "C:\\SHOW.SH", argv), 0);
    EXPECT_EQ(shown(), "/fad\n/w7\ncwd=" + c.string() + "\n");
    EXPECT_EQ(dos::spawnv(1, "C:\\SHOW.SH", argv), -1); // only waiting is served
}

TEST_F(Programs, GetenvReadsTheDosEnvironment) {
    // PATHX shares its first letters with PATH, so a lookup must match the whole name up to the
    // equals sign.
    machine::state.environment = {"PATH=C:\\;C:\\ROAMER", "EMPTY=", "PATHX=no"};
    EXPECT_EQ(programs::getenv("PATH"), "C:\\;C:\\ROAMER");
    EXPECT_EQ(programs::getenv("path"), "C:\\;C:\\ROAMER");
    EXPECT_EQ(programs::getenv("EMPTY"), "");
    EXPECT_EQ(programs::getenv("HOME"), ""); // the host's environment is not the DOS one
}

} // namespace

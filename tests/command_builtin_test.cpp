// Internal commands over the in-memory machine, and DIR's layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/command/builtins.h"
#include "platform/command/dir_format.h"
#include "tests/command_fake.h"

namespace {

using command_test::FakeMachine;

// Checks the command layer on a simulated machine: DIR text layout, rename templates, internal
// commands, redirection, program lookup and keyboard line editing. The layout and template tests
// hand values straight to the formatting functions. The others build a FakeMachine, feed it
// command lines or keys, and then read its public state: console, environment, runs and shell.
// Console text accumulates over all runs on one machine, so an expected string covers what was
// printed since the machine was built or the string was last cleared.
dos::ffblk entry(const char* name, int attrib, long size, unsigned date, unsigned time) {
    dos::ffblk block{};
    std::snprintf(block.ff_name, sizeof block.ff_name, "%s", name);
    block.ff_attrib = static_cast<char>(attrib);
    block.ff_fsize = size;
    block.ff_fdate = date;
    block.ff_ftime = time;
    return block;
}

// 1996-03-07: (16 << 9) | (3 << 5) | 7; 09:05 = (9 << 11) | (5 << 5).
constexpr unsigned date_960307 = (16u << 9) | (3u << 5) | 7u;
// The low five bits, which hold seconds halved, stay zero: 18432 + 160 = 18592.
constexpr unsigned time_0905 = (9u << 11) | (5u << 5);

// The cases cover the edges of each field: hour 0 prints as 12:00a, hour 12 as 12:30p and hour 23
// as 11:59p, and the year field counts from 1980, so 20 prints as 00. A directory shows <DIR> in
// place of its size, and ".." must not be split at its dots into name and extension.
TEST(CommandDirFormat, LongLines) {
    struct Case {
        dos::ffblk block;
        const char* line;
    };
    // Columns: name 1-8, extension 10-12, size right-aligned to column 22,
    // date 24-31, time right-aligned to column 39.
    const Case cases[] = {
        {entry("PLAY.EXE", 0x20, 12345, date_960307, time_0905),
         "PLAY     EXE     12345 03-07-96   9:05a"},
        {entry("GAMES", 0x10, 0, date_960307, time_0905),
         "GAMES        <DIR>     03-07-96   9:05a"},
        {entry("..", 0x10, 0, date_960307, time_0905), "..           <DIR>     03-07-96   9:05a"},
        {entry("README", 0x20, 0, (20u << 9) | (12u << 5) | 31u, 0),
         "README               0 12-31-00  12:00a"},
        {entry("A.B", 0x20, 1234567890, date_960307, (12u << 11) | (30u << 5)),
         "A        B  1234567890 03-07-96  12:30p"},
        {entry("LATE.TXT", 0x20, 7, date_960307, (23u << 11) | (59u << 5)),
         "LATE     TXT         7 03-07-96  11:59p"},
    };
    for (const Case& c : cases) EXPECT_EQ(command::dir_entry_line(c.block), c.line);
}

TEST(CommandDirFormat, WideColumnsOfSixteenFiveToALine) {
    std::vector<dos::ffblk> entries;
    // The first letter picks the attribute: names starting with a dot or G become directories
    // (0x10), which the listing puts in brackets, and the rest are plain files. The last name on
    // each line carries no padding.
    for (const char* name : {".", "..", "GAMES", "PLAY.EXE", "README.TXT", "A.B", "LONGNAME.DOC"})
        entries.push_back(entry(name, name[0] == '.' || name[0] == 'G' ? 0x10 : 0x20, 1, 0, 0));
    EXPECT_EQ(command::wide_listing(entries),
              "[.]             [..]            [GAMES]         PLAY.EXE        README.TXT\n"
              "A.B             LONGNAME.DOC\n");
    // No entries means no text at all, not even a line break.
    EXPECT_EQ(command::wide_listing({}), "");
}

// Both byte counts end at column 28: 9 for the count, 8 for " file(s)" and 11 for the bytes.
TEST(CommandDirFormat, Summary) {
    // The count right-aligned in 9, the bytes in 11 after "file(s)"; the free
    // bytes end under the bytes above.
    EXPECT_EQ(command::dir_summary(3, 12345, 1048576), "        3 file(s)      12345 bytes\n"
                                                       "                     1048576 bytes free\n");
}

TEST(CommandRename, Templates) {
    struct Case {
        const char* pattern;
        const char* name;
        const char* renamed;
    };
    const Case cases[] = {
        {"NEW.TXT", "OLD.DOC", "NEW.TXT"}, {"*.BAK", "PLAY.EXE", "PLAY.BAK"},
        {"*.*", "PLAY.EXE", "PLAY.EXE"},   {"?X*.*", "PLAY.EXE", "PXAY.EXE"},
        {"*.", "PLAY.EXE", "PLAY"},        {"A??.*", "B", "A"},
        {"*", "README", "README"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command::apply_template(c.pattern, c.name), c.renamed) << c.pattern;
}

TEST(CommandBuiltin, SetPathPromptAndVer) {
    FakeMachine m;
    // The variable's name is stored in upper case, but its value keeps its case and its blank.
    m.run("set game=doom 2");
    m.run("set");
    EXPECT_EQ(m.console, "PATH=C:\\BIN\nPROMPT=$P$G\nGAME=doom 2\n");
    m.console.clear();
    m.run("set GAME=");
    m.run("set noequals");
    m.run("path");
    m.run("path=c:\\x;d:\\");
    m.run("path");
    // A lone semicolon removes PATH altogether, so the next line prints No Path and only PROMPT is
    // left at the end.
    m.run("path ;");
    m.run("path");
    m.run("ver");
    EXPECT_EQ(m.console, "Syntax error\nPATH=C:\\BIN\nPATH=C:\\X;D:\\\nNo Path\n"
                         "ROAMER machine COMMAND version 1.0\n");
    EXPECT_EQ(m.environment, (std::vector<std::string>{"PROMPT=$P$G"}));
}

TEST(CommandBuiltin, PromptCodes) {
    FakeMachine m;
    m.cwd = "C:\\GAMES";
    EXPECT_EQ(command::expand_prompt(m.shell, "$P$G"), "C:\\GAMES>");
    // Codes work in lower case too, and text outside a code passes through: $n gives C, $$ a
    // single $, $_ a line break, and the final x stays as it is.
    EXPECT_EQ(command::expand_prompt(m.shell, "$n$g$$ $l$b$q$_x"), "C>$ <|=\nx");
    EXPECT_EQ(command::expand_prompt(m.shell, ""), "C>"); // no PROMPT: drive and >
}

TEST(CommandBuiltin, RedirectionAndPipes) {
    FakeMachine m;
    // The blank before > belongs to the echoed text, so this line ends in "one " while the next,
    // without a blank, gives plain "two".
    m.run("echo one > c:\\out.txt");
    m.run("echo two>>c:\\out.txt");
    EXPECT_EQ(m.host_file("OUT.TXT"), "one \r\ntwo\r\n"); // DOS text lines
    std::string seen;
    // Programs are matched by full upper-case path, so "cat" gets here through the C:\BIN entry of
    // PATH. The handler saves what it read for the check below, and its exit code tells whether
    // output was redirected: 5 if so, 6 if not.
    m.programs["C:\\BIN\\CAT.EXE"] = [&](const std::vector<std::string>&, programs::Redirect r) {
        char buffer[64];
        ssize_t got = r.input >= 0 ? ::read(r.input, buffer, sizeof buffer) : -1;
        seen = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
        return r.output >= 0 ? 5 : 6;
    };
    m.run("echo piped | cat > c:\\cat.txt");
    EXPECT_EQ(seen, "piped \r\n");
    EXPECT_EQ(m.shell.errorlevel, 5); // the last stage had its output redirected
    m.run("cat < c:\\missing.txt");
    // The folder NODIR does not exist under the host folder, so even a creating open fails. The
    // fake reports the same fault for this line and the one before, yet the shell words a failed
    // input and a failed output differently.
    m.run("echo x > q:\\nodir\\f");
    EXPECT_EQ(m.console, "File not found\nPath not found\n");
    EXPECT_EQ(m.ran.size(), 1u); // the failed redirection ran nothing
}

TEST(CommandBuiltin, ProgramLookupOrder) {
    FakeMachine m;
    // The empty entry between the semicolons is part of the test: a name found nowhere walks past
    // it and still gives an empty result.
    m.environment = {"PATH=C:\\BIN;;C:\\TOOLS"};
    m.files["C:\\BIN\\TOOL.BAT"] = "";
    m.files["C:\\TOOLS\\TOOL.COM"] = "";
    m.files["C:\\BIN\\BOTH.EXE"] = "";
    m.files["C:\\BIN\\BOTH.COM"] = "";
    m.files["C:\\HERE.EXE"] = "";
    m.files["C:\\BIN\\HERE.COM"] = "";
    // This file exists on the path but has no program extension, so neither "notes" nor
    // "notes.txt" may find it.
    m.files["C:\\BIN\\NOTES.TXT"] = "";
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"tool", "C:\\BIN\\TOOL.BAT"},     // the first directory wins over a better extension
        {"both", "C:\\BIN\\BOTH.COM"},     // .COM before .EXE
        {"here", "C:\\HERE.EXE"},          // the current directory before PATH
        {"both.exe", "C:\\BIN\\BOTH.EXE"}, // a given extension is taken as it is
        {"notes.txt", ""},
        {"notes", ""},
        {"nothing", ""},
        {"b*", ""},
        {"c:\\tool", ""}, // a name with a place is looked for there only
        {"c:\\tools\\tool", "C:\\TOOLS\\TOOL.COM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command::find_program(m.shell, c.name), c.found) << c.name;
}

TEST(CommandBuiltin, ProgramsGetTheirWordsAndExitCode) {
    FakeMachine m;
    m.program("C:\\BIN\\PLAY.EXE", 7);
    m.run("play /fad \"two words\" w7");
    EXPECT_EQ(m.ran, (std::vector<std::string>{"C:\\BIN\\PLAY.EXE /fad two words w7"}));
    EXPECT_EQ(m.shell.errorlevel, 7);
    EXPECT_EQ(m.shell.exit_status, 7);
    // A name that resolves to no program leaves errorlevel at the 7 of the run before.
    m.run("nosuch");
    EXPECT_EQ(m.console, "Bad command or file name\n");
    EXPECT_EQ(m.shell.errorlevel, 7);
}

TEST(CommandBuiltin, ExitAndMissingParameters) {
    FakeMachine m;
    for (const char* line : {"md", "rd", "type", "del", "ren a", "copy"}) m.run(line);
    std::string expected;
    // The count must match the number of lines run above, as each of them prints the message
    // exactly once.
    for (int i = 0; i < 6; ++i) expected += "Required parameter missing\n";
    EXPECT_EQ(m.console, expected);
    m.run("exit");
    EXPECT_TRUE(m.shell.exit_requested);
}

TEST(CommandLineReader, EchoEditAndCancel) {
    FakeMachine m;
    // The first line types d and x, erases x with backspace (8), adds i and r, and ignores the
    // pair 0, 75. If the scan code were not swallowed with its 0, 75 would enter the line as the
    // letter K.
    m.keys = {'d', 'x', 8, 'i', 'r', 0, 75, 13, 'a', 3, 'b', 13};
    bool eof = false;
    EXPECT_EQ(command::read_line(m.shell, eof), std::optional<std::string>("dir"));
    // A backspace is echoed as back, blank, back, which wipes the character from the screen.
    EXPECT_EQ(m.console, "dx\b \bir\n");
    EXPECT_EQ(command::read_line(m.shell, eof), std::nullopt); // Ctrl+C
    EXPECT_FALSE(eof);
    EXPECT_EQ(command::read_line(m.shell, eof), std::optional<std::string>("b"));
    // The queue is empty here, so getkey gives -1. A cancelled line and the end of input both
    // return no value, and only eof tells them apart.
    EXPECT_EQ(command::read_line(m.shell, eof), std::nullopt);
    EXPECT_TRUE(eof);
}

TEST(CommandLineReader, CodePage437LettersAreTypedLikeAnyOther) {
    // getch gives 0 before a scan code; 224 is the letter alpha (code page
    // 437 0xE0), and the key after it is a key of its own.
    FakeMachine m;
    m.keys = {'c', 'd', ' ', 224, 'x', 13, 224, 'y'};
    bool eof = false;
    // The hexadecimal escape stops at x, which is no hex digit, so the literal ends in byte E0
    // followed by the letter x.
    EXPECT_EQ(command::read_line(m.shell, eof), std::optional<std::string>("cd \xE0x"));
    command::wait_key(m.shell); // PAUSE: alpha is one key; y is left
    ASSERT_EQ(m.keys.size(), 1u);
    EXPECT_EQ(m.keys.front(), 'y');
}

} // namespace

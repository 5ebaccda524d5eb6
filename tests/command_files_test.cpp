// The file commands on real temporary drives: COPY's targets and joins,
// REN that never replaces, devices, FOR and prompts answered from input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"
#include "platform/command/devices.h"
#include "tests/drive_fixture.h"

namespace {

namespace fs = std::filesystem;
using fs::path;

// The fixture runs DOS command lines against real files: a test writes files with put, passes a
// line to run, then compares the text gathered in console and the bytes left on the drive. What a
// command prints is appended to console, so a test that checks several lines one by one clears it
// in between.
class CommandFiles : public file_tests::Drives {
  protected:
    // The machine's services come first as a whole, then the two that would touch a screen and
    // keyboard are replaced. In the other order the assignment would overwrite the replacements.
    void SetUp() override {
        shell.services = command::machine_services();
        shell.services.console = [this](std::string_view text) { console += text; };
        shell.services.getkey = [this] {
            // An empty queue answers -1 at once instead of waiting, so a prompt the test gave no
            // keys for cannot hang it.
            if (keys.empty()) return -1;
            int key = keys.front();
            keys.pop_front();
            return key;
        };
        // Handed over by address: shell and test look at the same list.
        shell.environment = &environment;
    }
    // A file's bytes by its DOS name: new files are spelled as typed.
    std::string bytes(const std::string& dos_name) const {
        // Searches the folder without regard to case, since "copy a.txt+b.txt c.txt" makes c.txt
        // while the test asks for C.TXT. It looks on drive C only.
        path dir = host(dos_name).parent_path();
        for (const auto& entry : fs::directory_iterator(dir))
            if (text::upper(entry.path().filename().string()) ==
                text::upper(host(dos_name).filename().string()))
                return get(fs::relative(entry.path(), root() / "c").string());
        // Not an empty string, which is what an existing empty file gives.
        return "<missing>";
    }
    // The second call lets a batch file started by the line, such as L.BAT in the FOR test, do its
    // work before the test looks at the result.
    void run(const std::string& line) {
        command::execute_line(shell, line);
        command::run_batches(shell);
    }

    command::Shell shell;
    std::vector<std::string> environment{"PROMPT=$P$G"};
    std::string console;
    // Key codes in the order they are read. An extended key takes two entries, 0 and then its scan
    // code, as F6 does with 0, 64.
    std::deque<int> keys;
};

TEST(CommandDevices, NamesWithExtensionsAndDirectories) {
    using command::Device;
    struct Case {
        const char* path;
        Device device;
    };
    // Only the last part of the path counts, without its extension: C:\A\B\NUL.X is the device,
    // while in NUL\X.TXT the name NUL is just a folder. The COM ports stop at 4, so COM5 is an
    // ordinary name.
    const Case cases[] = {
        {"NUL", Device::nul},         {"nul.txt", Device::nul},
        {"SUB\\NUL", Device::nul},    {"C:\\A\\B\\NUL.X", Device::nul},
        {"D:NUL", Device::nul},       {"CON", Device::console},
        {"con:", Device::console},    {"Con.Bat", Device::console},
        {"PRN", Device::not_ready},   {"LPT3.DOC", Device::not_ready},
        {"COM4", Device::not_ready},  {"COM5", Device::none},
        {"NULL", Device::none},       {"NUL\\X.TXT", Device::none},
        {"CONFIG.SYS", Device::none}, {"C:", Device::none},
        {"", Device::none},
    };
    for (const Case& c : cases) EXPECT_EQ(command::device_of(c.path), c.device) << c.path;
}

TEST(CommandFor, ParsesTheSetAndReplacesTheVariable) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
        const char* command; // "" when the loop is malformed
        const char* with_x;  // the command for the item "X"
    };
    // Blanks, commas and semicolons all part the items, and a wildcard stays one unexpanded item
    // here; matching files is left to the running of the loop.
    const Case cases[] = {
        {"%V IN (a b c) DO echo %V", {"a", "b", "c"}, "echo %V", "echo X"},
        {"%f in (*.TXT,SUB\\*.*;z) do type %f > %f.out",
         {"*.TXT", "SUB\\*.*", "z"},
         "type %f > %f.out",
         "type X > X.out"},
        {"%a IN(one)DO echo %a%A", {"one"}, "echo %a%A", "echo X%A"}, // the variable keeps its case
        {"%V IN () DO echo", {}, "echo", "echo"},
        {"%V IN (a) echo %V", {}, "", ""}, // no DO
        {"V IN (a) DO echo", {}, "", ""},  // no %
        {"%V IN a DO echo", {}, "", ""},   // no set
        {"%V IN (a) DO", {}, "", ""},      // no command
        {"%VV IN (a) DO x", {}, "", ""},   // one letter only
    };
    for (const Case& c : cases) {
        std::optional<command::ForLoop> loop = command::parse_for(c.text);
        // The first character of the expected command tells whether the loop should parse, so a
        // well-formed case must not expect an empty command.
        ASSERT_EQ(loop.has_value(), *c.command != 0) << c.text;
        // A malformed loop gives an empty optional, which must not be dereferenced below.
        if (!loop) continue;
        EXPECT_EQ(loop->items, c.items) << c.text;
        EXPECT_EQ(loop->command, c.command) << c.text;
        EXPECT_EQ(command::for_command(*loop, "X"), c.with_x) << c.text;
    }
}

TEST(CommandCopyArgs, SourcesTargetAndSwitches) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> sources;
        const char* target;
        bool binary, error;
    };
    // The words come already split at blanks, so a plus may stand alone or at either end of a word
    // and still join. Without a plus a second name is the target and a third is an error; a plus
    // in the target is an error too.
    const Case cases[] = {
        {{"A", "B"}, {"A"}, "B", false, false},
        {{"A+B", "C"}, {"A", "B"}, "C", false, false},
        {{"A", "+", "B", "C"}, {"A", "B"}, "C", false, false},
        {{"A+", "B", "C"}, {"A", "B"}, "C", false, false},
        {{"A", "+B"}, {"A", "B"}, "", false, false},
        {{"/B", "*.TXT", "ALL.TXT"}, {"*.TXT"}, "ALL.TXT", true, false},
        {{"A", "B", "/b"}, {"A"}, "B", true, false},
        {{"A", "B", "C"}, {}, "", false, true},
        {{"A", "B+C"}, {}, "", false, true},
        {{"/B"}, {}, "", true, true},
    };
    for (const Case& c : cases) {
        command::CopyArgs args = command::parse_copy_args(c.words);
        EXPECT_EQ(args.error, c.error) << c.words[0];
        // After an error only the flag is checked; the other columns of such a row are not
        // compared.
        if (c.error) continue;
        EXPECT_EQ(args.sources, c.sources) << c.words[0];
        EXPECT_EQ(args.target, c.target) << c.words[0];
        EXPECT_EQ(args.binary, c.binary) << c.words[0];
    }
}

TEST_F(CommandFiles, CopyJoinsTextUpToCtrlZUnlessBinary) {
    put("A.TXT", "alpha\r\n\x1ajunk");
    put("B.TXT", "beta\r\n");
    struct Case {
        const char* line;
        const char* file;
        std::string bytes;
        const char* said;
    };
    // The rows run in order on the same files. The one that appends to B.TXT stands last because
    // the joins before it need B.TXT as first written. A join lists its sources but counts one
    // file, the target.
    const Case cases[] = {
        {"copy a.txt+b.txt c.txt", "C.TXT", "alpha\r\nbeta\r\n",
         "A.TXT\nB.TXT\n        1 file(s) copied\n"},
        {"copy /b a.txt+b.txt d.txt", "D.TXT", std::string("alpha\r\n\x1ajunkbeta\r\n"),
         "A.TXT\nB.TXT\n        1 file(s) copied\n"},
        {"copy a.txt e.txt", "E.TXT", std::string("alpha\r\n\x1ajunk"), // one file: every byte
         "        1 file(s) copied\n"},
        {"copy b.txt+a.txt", "B.TXT", "beta\r\nalpha\r\n", // appends to the first
         "B.TXT\nA.TXT\n        1 file(s) copied\n"},
    };
    for (const Case& c : cases) {
        console.clear();
        run(c.line);
        EXPECT_EQ(bytes(c.file), c.bytes) << c.line;
        EXPECT_EQ(console, c.said) << c.line;
    }
}

// Larger than any piece a copy is made in, with CR, LF and byte 26 inside;
// a binary copy takes every byte, an ASCII one stops at the first 26, a
// binary join keeps both files whole.
TEST_F(CommandFiles, LargeCopiesKeepEveryByteOrStopAtCtrlZAsAsked) {
    std::string big;
    // 251 is prime and does not divide 7919, so each run of 251 bytes holds every value from 0 to
    // 250. Byte 26 first comes at i = 233: 233 * 7919 = 1845127 = 251 * 7351 + 26. The products
    // pass 2^31, hence the long long.
    for (long long i = 0; big.size() < 3'000'000; ++i) big += static_cast<char>((i * 7919) % 251);
    const std::size_t ctrl_z = big.find('\x1a');
    // With npos, the substr below would give the whole text and the ASCII copy would be held
    // against the wrong bytes.
    ASSERT_NE(ctrl_z, std::string::npos);
    put("BIG.BIN", big);
    put("TAIL.BIN", "tail\x1a!");
    run("copy big.bin one.bin");
    EXPECT_EQ(bytes("ONE.BIN"), big);
    run("copy /a big.bin two.bin");
    EXPECT_EQ(bytes("TWO.BIN"), big.substr(0, ctrl_z));
    run("copy /b big.bin+tail.bin three.bin");
    EXPECT_EQ(bytes("THREE.BIN"), big + "tail\x1a!");
    map('D');
    run("copy big.bin d:\\");
    EXPECT_EQ(get("BIG.BIN", 'D'), big) << "onto another drive";
}

TEST_F(CommandFiles, CopyWildcardsMapThroughTheTargetAndJoinIntoOneFile) {
    put("ONE.TXT", "1\r\n");
    put("TWO.TXT", "2\r\n");
    // Its folder is what makes "sub" a directory as the target further down.
    put("SUB/KEEP", "");
    // The star in the target takes the name of each source, so ONE.TXT becomes ONE.BAK.
    run("copy *.txt *.bak");
    EXPECT_EQ(bytes("ONE.BAK"), "1\r\n");
    EXPECT_EQ(bytes("TWO.BAK"), "2\r\n");
    run("copy *.txt sub");
    EXPECT_EQ(bytes("SUB/TWO.TXT"), "2\r\n");
    EXPECT_EQ(console, "ONE.TXT\nTWO.TXT\n        2 file(s) copied\n"
                       "ONE.TXT\nTWO.TXT\n        2 file(s) copied\n");
    console.clear();
    // The target is one of the sources: it is read before it is written.
    // The matches come in the directory's order: either file may be first.
    auto both = [](const std::string& joined) {
        return joined == "1\r\n2\r\n" || joined == "2\r\n1\r\n";
    };
    // A single plain file as the target of several matches makes the copy a join. Emptying TWO.TXT
    // before reading it would lose its "2".
    run("copy *.txt two.txt");
    EXPECT_TRUE(both(bytes("TWO.TXT"))) << bytes("TWO.TXT");
    // The .BAK copies serve as sources here, since TWO.TXT now holds both lines.
    run("copy *.bak all.dat");
    EXPECT_TRUE(both(bytes("ALL.DAT"))) << bytes("ALL.DAT");
}

TEST_F(CommandFiles, NothingIsCopiedOntoItself) {
    put("A.TXT", "keep me");
    // Two different DOS names for one host file, so comparing names alone would not notice the
    // copy onto itself.
    ASSERT_EQ(::symlink("A.TXT", host("LINK.TXT").c_str()), 0);
    // The second and fourth lines name no target file: the source's own name in C:\, or in the
    // current directory, is meant.
    for (const char* line :
         {"copy a.txt a.txt", "copy a.txt c:\\", "copy a.txt link.txt", "copy a.txt"}) {
        console.clear();
        run(line);
        EXPECT_EQ(console, "File cannot be copied onto itself\n        0 file(s) copied\n") << line;
        // The message alone is not enough: opening the target for writing would already have
        // emptied the file.
        EXPECT_EQ(bytes("A.TXT"), "keep me") << line;
    }
}

TEST_F(CommandFiles, RenNeverReplacesAndMapsWildcards) {
    put("A.TXT", "a");
    put("B.TXT", "b");
    put("C.DOC", "c");
    run("ren a.txt b.txt");
    EXPECT_EQ(console, "Duplicate file name or file not found\n");
    EXPECT_EQ(bytes("A.TXT"), "a");
    EXPECT_EQ(bytes("B.TXT"), "b");
    console.clear();
    run("ren *.txt *.doc"); // A.DOC is free, B.DOC too; nothing else moves
    EXPECT_EQ(console, "");
    EXPECT_EQ(bytes("A.DOC"), "a");
    EXPECT_EQ(bytes("B.DOC"), "b");
    // A.DOC, B.DOC and C.DOC all map to X.DOC. Two of them fail, yet the message is expected once
    // for the command.
    run("ren *.doc x.doc"); // the first takes the name; the others find it taken
    EXPECT_EQ(console, "Duplicate file name or file not found\n");
    // Which of the three became X.DOC depends on the directory's order, so only its presence is
    // checked, and then that three files are still there.
    EXPECT_NE(bytes("X.DOC"), "<missing>");
    EXPECT_EQ(std::distance(fs::directory_iterator(root() / "c"), fs::directory_iterator()), 3);
}

TEST_F(CommandFiles, DevicesAreNeverHostFiles) {
    put("X.TXT", "x\r\n");
    put("SUB/KEEP", "");
    keys = {'h', 'i', 13, 0, 64}; // "hi", Enter, F6
    // Enter arrives as 13 and is stored as CR LF; F6 shows as ^Z and ends the input without being
    // stored.
    run("copy con typed.txt");
    EXPECT_EQ(bytes("TYPED.TXT"), "hi\r\n");
    EXPECT_EQ(console, "hi\n^Z\n        1 file(s) copied\n");
    console.clear();
    for (const char* line : {"copy x.txt nul", "copy x.txt sub\\nul.txt", "echo a > nul",
                             "echo a > sub\\con", "type nul", "copy x.txt con"})
        run(line);
    // Line by line: two counts from the copies to NUL, nothing from the echo to NUL, "a " from
    // sub\con with the blank before the > kept, nothing from typing NUL, then the text of X.TXT
    // and its count.
    EXPECT_EQ(console, "        1 file(s) copied\n        1 file(s) copied\na \nx\n"
                       "        1 file(s) copied\n");
    console.clear();
    // NUL exists in every folder that exists, so this form asks whether a directory is there.
    // X.TXT is a file and has no NUL in it.
    run("if exist sub\\nul echo dir");
    run("if exist nosuch\\nul echo no");
    run("if exist x.txt\\nul echo file");
    run("if not exist nosuch\\nul echo none");
    EXPECT_EQ(console, "dir\nnone\n");
    // Only the files made above: no NUL, CON or NUL.TXT anywhere.
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(root() / "c"))
        made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    // Sorted by byte, which puts the lower-case typed.txt last; it was made by the command and
    // keeps the spelling typed.
    EXPECT_EQ(made, (std::vector<std::string>{"KEEP", "SUB", "X.TXT", "typed.txt"}));
}

TEST_F(CommandFiles, PromptsReadTheRedirectedInput) {
    put("P/ONE", "1");
    put("Q/TWO", "2");
    put("R/THREE", "3");
    put("YES.TXT", "Y\r\n");
    // No blank before the bar, so the prompt reads just "Y". The answer is shown on the console
    // although no key was pressed.
    run("echo Y| del p\\*.*");
    run("del q\\*.* < yes.txt");
    EXPECT_EQ(console, "All files in directory will be deleted!\nAre you sure (Y/N)?Y\n"
                       "All files in directory will be deleted!\nAre you sure (Y/N)?Y\n");
    EXPECT_FALSE(fs::exists(host("P/ONE")));
    EXPECT_FALSE(fs::exists(host("Q/TWO")));
    keys = {'n', 13};
    console.clear();
    run("del r\\*.*"); // no redirection: the keyboard answers
    EXPECT_TRUE(fs::exists(host("R/THREE")));
    // Enter must be taken along with the n, or it would be left to answer a later prompt.
    EXPECT_TRUE(keys.empty());
}

TEST_F(CommandFiles, ForRunsTheCommandForEachItemAndMatch) {
    put("SUB/A.TXT", "a");
    put("SUB/B.TXT", "b");
    run("for %x in (one sub\\*.txt two) do echo [%x]");
    // A match keeps the folder as typed and takes the file's name from the disk: sub\A.TXT. Items
    // without a wildcard pass through whether or not such a file exists.
    EXPECT_EQ(console, "[one]\n[sub\\A.TXT]\n[sub\\B.TXT]\n[two]\n");
    // In a batch file the percent sign is doubled, since a single one begins a batch parameter.
    // Here each turn deletes a file from the very folder the set was matched in.
    put("L.BAT", "@echo off\r\nfor %%f in (sub\\*.txt) do del %%f\r\n");
    run("l");
    EXPECT_FALSE(fs::exists(host("SUB/A.TXT")));
    EXPECT_FALSE(fs::exists(host("SUB/B.TXT")));
}

// Runs body as an unprivileged user (nobody, in a child, when the tests run
// as root, since root reads every file) and gives back what it said.
std::string said_as_user(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        constexpr uid_t nobody = 65534;
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(1);
        std::string text = body();
        // The child works on a copy of the fixture's memory, so its text has to travel through the
        // pipe. It leaves by _exit, which skips the cleanup that belongs to the parent's test
        // program.
        ssize_t put = ::write(pipe_ends[1], text.data(), text.size());
        ::_exit(put == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[256];
    // The read ends only when no write end is open, which is why the parent closed its own first.
    // Reading before waitpid keeps a child with much to say from blocking on a full pipe.
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

TEST_F(CommandFiles, UnreadableFilesAreAccessDenied) {
    put("SECRET.TXT", "s");
    fs::permissions(host("SECRET.TXT"), fs::perms::none);
    // The drive's folders open to the user the body runs as.
    for (path p = host(""); p != root().parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::all, fs::perm_options::replace);
    // With the folders open to everyone, only the file's own permissions can cause the refusal.
    // The console is returned because text added in a child never reaches this object.
    std::string said = said_as_user([this] {
        run("type secret.txt");
        run("copy secret.txt x.txt");
        return console;
    });
    EXPECT_EQ(said, "Access denied\nAccess denied\n        0 file(s) copied\n");
    // Files, unlike memory, are shared with the child: a target created before the source was
    // opened would be found here.
    EXPECT_FALSE(fs::exists(host("X.TXT")));
}

} // namespace

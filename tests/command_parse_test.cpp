// The command-line parser: words, quotes, redirections, pipes, glued names.
#include <gtest/gtest.h>

#include "platform/command/parse.h"
#include "platform/command/shell.h"

namespace {

using command::parse_line;
using command::Pipeline;

// Pins down how a command line is split, working on strings alone and running nothing. parse_line
// gives a list of commands, each with its name, words, raw text and redirections, plus a flag for
// syntax errors. Splitting an argument off an internal command's name is a separate later step,
// unglue, which needs the list of such names. A blank line gives an empty list without an error,
// so code must check the size before it takes the first command.
struct ParseCase {
    const char* line;
    const char* name;
    std::vector<std::string> args;
    const char* input;
    const char* output;
    bool append;
};

// Quotes group text without ending a word, so a"b c"d is the single word "ab cd", and "" is an
// empty argument. A redirection may stand in mid-line: in "echo a > f b" only f is taken out, and
// b is still an argument.
TEST(CommandParse, SplitsWordsAndRedirections) {
    const ParseCase cases[] = {
        {"play a b", "play", {"a", "b"}, "", "", false},
        {"play\ta \t b", "play", {"a", "b"}, "", "", false},
        {"  play  ", "play", {}, "", "", false},
        {"play \"two words\" x", "play", {"two words", "x"}, "", "", false},
        {"play a\"b c\"d", "play", {"ab cd"}, "", "", false},
        {"\"my prog\" x", "my prog", {"x"}, "", "", false},
        {"play \"\"", "play", {""}, "", "", false},
        {"sort < in.txt > out.txt", "sort", {}, "in.txt", "out.txt", false},
        {"sort<in.txt>>log", "sort", {}, "in.txt", "log", true},
        {"echo a > f b", "echo", {"a", "b"}, "", "f", false},
        {"echo \"a > b\"", "echo", {"a > b"}, "", "", false},
        {"echo x >\"c:\\o.txt\"", "echo", {"x"}, "", "c:\\o.txt", false},
    };
    for (const ParseCase& c : cases) {
        Pipeline p = parse_line(c.line);
        ASSERT_FALSE(p.syntax_error) << c.line;
        // This stops the test instead of going on, since the lines below index the first command.
        ASSERT_EQ(p.commands.size(), 1u) << c.line;
        EXPECT_EQ(p.commands[0].name, c.name) << c.line;
        EXPECT_EQ(p.commands[0].args, c.args) << c.line;
        EXPECT_EQ(p.commands[0].input, c.input) << c.line;
        EXPECT_EQ(p.commands[0].output, c.output) << c.line;
        EXPECT_EQ(p.commands[0].append, c.append) << c.line;
    }
}

TEST(CommandParse, RawTextKeepsBlanksAndQuotesButNotRedirections) {
    // ECHO prints its raw text: one delimiter after the name is dropped.
    EXPECT_EQ(parse_line("echo a  \"b\"").commands[0].raw, "a  \"b\"");
    // The redirection is cut from the raw text even with no blank before it.
    EXPECT_EQ(parse_line("echo hi>out").commands[0].raw, "hi");
    EXPECT_EQ(parse_line("echo").commands[0].raw, "");
}

TEST(CommandParse, PipesAndSyntaxErrors) {
    Pipeline p = parse_line("dir /w | sort | more > out");
    ASSERT_EQ(p.commands.size(), 3u);
    EXPECT_EQ(p.commands[0].name, "dir");
    EXPECT_EQ(p.commands[1].name, "sort");
    EXPECT_EQ(p.commands[2].output, "out");
    // A quoted bar is ordinary text and starts no new command.
    EXPECT_EQ(parse_line("echo \"a|b\"").commands.size(), 1u);
    // A redirection without a file name is an error, and so is an empty command on either side of
    // a bar.
    for (const char* bad : {"dir >", "sort <", "dir | ", "| sort", "a || b"})
        EXPECT_TRUE(parse_line(bad).syntax_error) << bad;
    EXPECT_TRUE(parse_line("   ").commands.empty());
    EXPECT_FALSE(parse_line("   ").syntax_error);
}

TEST(CommandParse, GluedInternalNamesAreSplit) {
    struct Case {
        const char* line;
        const char* name;
        const char* raw;
        bool glued;
    };
    // The name keeps the case it was typed in, and the character that ends it stays at the front
    // of the raw text: "cd.." gives "cd" and "..". Which characters end a name depends on the
    // command, as = splits path but not set.
    const Case cases[] = {
        {"cd..", "cd", "..", true},
        {"CD\\GAMES", "CD", "\\GAMES", true},
        {"echo.", "echo", ".", true},
        {"echo.hello world", "echo", ".hello world", true},
        {"dir/w", "dir", "/w", true},
        {"path=C:\\BIN", "path", "=C:\\BIN", true},
        // Not internal commands: left whole.
        {"C:\\GAMES\\PLAY", "C:\\GAMES\\PLAY", "", false},
        {"play.exe", "play.exe", "", false},
        {"cls.bat", "cls.bat", "", false},
        {"set=x", "set=x", "", false},
    };
    for (const Case& c : cases) {
        command::Simple s = parse_line(c.line).commands[0];
        // Changes the command in place, so it works on a copy that outlives the temporary
        // pipeline.
        command::unglue(s, command::builtin_names());
        EXPECT_EQ(s.name, c.name) << c.line;
        EXPECT_EQ(s.raw, c.raw) << c.line;
        EXPECT_EQ(s.glued, c.glued) << c.line;
    }
}

} // namespace

// DOS binaries through the DOSBox hand-off, headless: the exit code comes
// back as ERRORLEVEL, the output to the console or a redirection target, a
// program in a folder whose name needs an alias is found, and nothing is
// left in any drive.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;

bool dosbox_installed() {
    return ::system("command -v dosbox > /dev/null 2>&1") == 0;
}

// A .COM program, loaded at offset 100h: prints its line and ends with 5.
const std::string hello_com = std::string("\xB4\x09"     // mov ah,09h   (print to '$')
                                          "\xBA\x0C\x01" // mov dx,010Ch (the text below)
                                          "\xCD\x21"     // int 21h
                                          "\xB8\x05\x4C" // mov ax,4C05h (end, code 5)
                                          "\xCD\x21",    // int 21h
                                          12) +          // 12 bytes: the text at 100h + 0Ch
                              "HELLO FROM DOS\r\n$";

std::set<std::string> tree(const fs::path& top) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(top))
        names.insert(fs::relative(entry.path(), top).string());
    return names;
}

class DosboxScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
        m.keys("");
        m.set("programs", "dos_emulator = dosbox");
        m.map_drive('D');
    }
    Machine m;
};

TEST_F(DosboxScenario, ExitCodeAndOutputComeBack) {
    m.write(m.drive('C') / "GAMES" / "HI.COM", hello_com);
    m.write(m.drive('C') / "T.BAT", "@echo off\r\ncd games\r\nhi\r\nif errorlevel 5 echo five\r\n"
                                    "if errorlevel 6 echo six\r\nhi > out.txt\r\necho %1\r\n");
    std::set<std::string> before = tree(m.drive('C')), before_d = tree(m.drive('D'));
    scenario::Result r = m.run("COMMAND.COM", {"/C", "t", "after"});
    EXPECT_EQ(r.exit_code, 5) << r.err; // the last program's code
    EXPECT_EQ(r.out, "HELLO FROM DOS\nfive\nafter\n");
    EXPECT_EQ(Machine::read(m.drive('C') / "GAMES" / "out.txt"), "HELLO FROM DOS\r\n");
    // Only the redirection's file is new: no .dosbox folder, no run files.
    std::set<std::string> after = tree(m.drive('C'));
    for (const std::string& name : before) after.erase(name);
    EXPECT_EQ(after, (std::set<std::string>{"GAMES/out.txt"}));
    EXPECT_EQ(tree(m.drive('D')), before_d);
    EXPECT_NE(m.trace().find("dosbox C:\\GAMES\\HI.COM"), std::string::npos) << m.trace();
}

TEST_F(DosboxScenario, AProgramInAFolderWithAnAliasIsFound) {
    fs::path folder = m.drive('D') / "my old games";
    m.write(folder / "hi.com", hello_com);
    m.write(folder / "read me first.txt", "x");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "hi"}, folder);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_EQ(r.out, "HELLO FROM DOS\n");
    EXPECT_EQ(tree(m.drive('D')), (std::set<std::string>{"my old games", "my old games/hi.com",
                                                         "my old games/read me first.txt"}));
}

} // namespace

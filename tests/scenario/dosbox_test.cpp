// DOS binaries through the DOSBox hand-off, headless: the exit code comes
// back as ERRORLEVEL, the output to the console or a redirection target, a
// program in a folder whose name needs an alias is found, what it makes,
// deletes or renames there reaches the real folder, and nothing is left in
// any drive.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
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

// Creates NEW.TXT in the current directory and writes 13 bytes into it; the
// name is at 100h + 1Eh (30 bytes of code), the text right after it.
const std::string create_code = std::string("\xB4\x3C"     // mov ah,3Ch   (create)
                                            "\x31\xC9"     // xor cx,cx    (no attributes)
                                            "\xBA\x1E\x01" // mov dx,011Eh (the name)
                                            "\xCD\x21"     // int 21h
                                            "\x89\xC3"     // mov bx,ax    (the handle)
                                            "\xB4\x40"     // mov ah,40h   (write)
                                            "\xB9\x0D\x00" // mov cx,13    (bytes)
                                            "\xBA\x26\x01" // mov dx,0126h (the text)
                                            "\xCD\x21",    // int 21h
                                            21);
const std::string create_data = std::string("NEW.TXT\0", 8) + // 011Eh, 8 bytes
                                "MADE IN DOS\r\n";            // 0126h, 13 bytes
const std::string create_com = create_code +
                               std::string("\xB4\x3E"     // mov ah,3Eh   (close)
                                           "\xCD\x21"     // int 21h
                                           "\xB8\x00\x4C" // mov ax,4C00h (end, code 0)
                                           "\xCD\x21",    // int 21h
                                           9) +
                               create_data;
// The same, but it never closes the file nor ends: 9 bytes as above.
const std::string create_and_hang_com = create_code +
                                        std::string("\xEB\xFE"         // jmp $ (for ever)
                                                    "\x90\x90\x90\x90" // nop x 7 (keeps the
                                                    "\x90\x90\x90",    // text's offsets)
                                                    9) +
                                        create_data;

// Deletes GONE.TXT, renames OLD.TXT to NEW.TXT, makes SUB and writes "YES"
// into SUB\IN.TXT; 54 bytes of code (36h), the names from 0136h on.
const std::string tidy_com = std::string("\xB4\x41"     // mov ah,41h   (delete)
                                         "\xBA\x36\x01" // mov dx,0136h ("GONE.TXT")
                                         "\xCD\x21"     // int 21h
                                         "\xB4\x56"     // mov ah,56h   (rename DS:DX to ES:DI)
                                         "\xBA\x3F\x01" // mov dx,013Fh ("OLD.TXT")
                                         "\xBF\x47\x01" // mov di,0147h ("NEW.TXT")
                                         "\xCD\x21"     // int 21h
                                         "\xB4\x39"     // mov ah,39h   (make directory)
                                         "\xBA\x4F\x01" // mov dx,014Fh ("SUB")
                                         "\xCD\x21"     // int 21h
                                         "\xB4\x3C"     // mov ah,3Ch   (create)
                                         "\x31\xC9"     // xor cx,cx    (no attributes)
                                         "\xBA\x53\x01" // mov dx,0153h ("SUB\IN.TXT")
                                         "\xCD\x21"     // int 21h
                                         "\x89\xC3"     // mov bx,ax    (the handle)
                                         "\xB4\x40"     // mov ah,40h   (write)
                                         "\xB9\x03\x00" // mov cx,3     (bytes)
                                         "\xBA\x5E\x01" // mov dx,015Eh ("YES")
                                         "\xCD\x21"     // int 21h
                                         "\xB4\x3E"     // mov ah,3Eh   (close)
                                         "\xCD\x21"     // int 21h
                                         "\xB8\x00\x4C" // mov ax,4C00h (end, code 0)
                                         "\xCD\x21",    // int 21h
                                         54) +
                             std::string("GONE.TXT\0"    // 0136h, 9 bytes
                                         "OLD.TXT\0"     // 013Fh, 8 bytes
                                         "NEW.TXT\0"     // 0147h, 8 bytes
                                         "SUB\0"         // 014Fh, 4 bytes
                                         "SUB\\IN.TXT\0" // 0153h, 11 bytes
                                         "YES",          // 015Eh, 3 bytes
                                         43);

std::set<std::string> tree(const fs::path& top) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(top))
        names.insert(fs::relative(entry.path(), top).string());
    return names;
}

// A folder of the test's choosing named by an environment variable (the
// runtime folder for the session folder, the state folder for the views),
// so that the test can see what is left in it afterwards.
class FolderInEnvironment {
  public:
    FolderInEnvironment(const char* variable, const fs::path& parent) : variable_(variable) {
        std::string pattern = (parent / "roamer-folder-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        const char* saved = std::getenv(variable);
        had_ = saved != nullptr;
        if (had_) saved_ = saved;
        ::setenv(variable, path_.c_str(), 1);
    }
    ~FolderInEnvironment() {
        if (had_)
            ::setenv(variable_, saved_.c_str(), 1);
        else
            ::unsetenv(variable_);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    const char* variable_;
    fs::path path_;
    std::string saved_;
    bool had_ = false;
};

class DosboxScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
        m.keys("");
        m.set("programs", "dos_emulator = dosbox");
        m.map_drive('D');
    }
    Machine m;
    // The views go in a state folder of the test's own.
    FolderInEnvironment state_{"XDG_STATE_HOME", fs::temp_directory_path()};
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

// Session folders left in the runtime folder (the machine lock may stay).
std::set<std::string> sessions_left(const fs::path& runtime) {
    std::set<std::string> left;
    for (const std::string& name : tree(runtime))
        if (name.find("lock") == std::string::npos) left.insert(name);
    return left;
}

// The file is made in the view of a folder whose name needs an alias, and
// must end up in the real folder, whether the state folder holding the
// views shares the drive's file system (a rename) or not (a copy).
TEST_F(DosboxScenario, AFileMadeInAFolderWithAnAliasReachesIt) {
    for (bool on_tmpfs : {false, true}) {
        SCOPED_TRACE(on_tmpfs ? "views on /dev/shm" : "views beside the drives");
        Machine fresh;
        fresh.keys("");
        fresh.set("programs", "dos_emulator = dosbox");
        fresh.map_drive('D');
        fs::path parent = on_tmpfs ? fs::path("/dev/shm") : fresh.drive('C').parent_path();
        FolderInEnvironment runtime("XDG_RUNTIME_DIR", parent);
        FolderInEnvironment state("XDG_STATE_HOME", parent);
        fs::path folder = fresh.drive('D') / "my new files";
        fresh.write(folder / "mk.com", create_com);
        std::set<std::string> before_c = tree(fresh.drive('C'));
        scenario::Result r = fresh.run("COMMAND.COM", {"/C", "mk"}, folder);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Machine::read(folder / "NEW.TXT"), "MADE IN DOS\r\n");
        EXPECT_EQ(
            tree(fresh.drive('D')),
            (std::set<std::string>{"my new files", "my new files/mk.com", "my new files/NEW.TXT"}));
        EXPECT_EQ(tree(fresh.drive('C')), before_c);
        EXPECT_EQ(sessions_left(runtime.path()), std::set<std::string>{});
        EXPECT_EQ(tree(state.path()), (std::set<std::string>{"roamer", "roamer/views"}));
    }
}

TEST_F(DosboxScenario, DeletesRenamesAndDirectoriesReachTheRealFolder) {
    fs::path folder = m.drive('D') / "my old files";
    m.write(folder / "tidy.com", tidy_com);
    m.write(folder / "GONE.TXT", "bye");
    m.write(folder / "OLD.TXT", "kept");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "tidy"}, folder);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Machine::read(folder / "NEW.TXT"), "kept");
    EXPECT_EQ(Machine::read(folder / "SUB" / "IN.TXT"), "YES");
    EXPECT_EQ(tree(m.drive('D')), (std::set<std::string>{"my old files", "my old files/tidy.com",
                                                         "my old files/NEW.TXT", "my old files/SUB",
                                                         "my old files/SUB/IN.TXT"}));
}

// A dangling link is no DOS file, so the view has no link for it and the
// program may make NEW.TXT; the host name new.txt is taken all the same.
// The alias: "NEW" + '~' + FNV-1a("NEW.TXT") mod 36^3 = 42455 = WRB in
// base 36; the folder's own alias is MYNE~DX2 (FNV-1a("my new files") mod
// 36^3 = 18038).
TEST_F(DosboxScenario, AFileWhoseNameIsTakenIsKeptUnderAnAlias) {
    fs::path folder = m.drive('D') / "my new files";
    m.write(folder / "mk.com", create_com);
    fs::create_symlink("nowhere", folder / "new.txt");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "mk"}, folder);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "D:\\MYNE~DX2\\NEW.TXT was kept as NEW~WRB.TXT: the name is taken\n");
    EXPECT_EQ(Machine::read(folder / "NEW~WRB.TXT"), "MADE IN DOS\r\n");
    EXPECT_EQ(fs::read_symlink(folder / "new.txt"), "nowhere");
}

// Stopped after 10 s with its file still open: DOSBox is asked to quit
// first, so what the program wrote is flushed and carried back.
TEST_F(DosboxScenario, AProgramStoppedAtTheLimitKeepsItsFile) {
    fs::path folder = m.drive('D') / "my new files";
    m.write(folder / "mk.com", create_and_hang_com);
    scenario::Result r = m.run("COMMAND.COM", {"/C", "mk"}, folder);
    EXPECT_EQ(r.exit_code, 255) << r.err;
    EXPECT_EQ(r.out, "D:\\MYNE~DX2\\MK.COM did not end in 10 seconds: DOSBox was stopped\n");
    EXPECT_EQ(Machine::read(folder / "NEW.TXT"), "MADE IN DOS\r\n");
}

} // namespace

// The machine file: the built-in machine, the forms of its values, and the
// fault report with its line.
#include "platform/session/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using fault::Fault;
using machine::Config;
using namespace std::string_literals;

// A folder with the drive folders the fixtures map.
class MachineFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so it needs this changeable string and
        // not a literal.
        std::string pattern = (fs::temp_directory_path() / "roamer-config-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Only c and home are made. The faults about missing folders rely on "nowhere" and "gone"
        // not being there.
        fs::create_directories(dir / "c");
        fs::create_directories(dir / "home");
        saved = machine::config;
    }
    // A loaded machine file must not change how later tests' consoles work.
    void TearDown() override {
        machine::config = saved;
        fs::remove_all(dir);
    }
    // The second argument is the folder that relative paths start from, the third the one that ~
    // stands for. Both lie in the test's own folder, so the real home is never consulted through
    // them.
    Config parse(const std::string& text) {
        return machine::parse_config(text, dir.string(), (dir / "home").string());
    }
    fs::path dir;
    Config saved;
};

TEST(DefaultMachine, IsTheBuiltInMachine) {
    // A value set on the host would move the configuration folder away from the .config expected
    // below.
    unsetenv("XDG_CONFIG_HOME");
    Config c = machine::default_config("/home/user");
    // Drives are indexed from A = 0, so 2 is C and 3 is D.
    EXPECT_TRUE(c.drives[0].mapped && c.drives[0].removable);
    EXPECT_EQ(c.drives[0].host_dir, "/home/user/.local/share/roamer/floppy-a");
    EXPECT_FALSE(c.drives[1].mapped);
    EXPECT_TRUE(c.drives[2].mapped && !c.drives[2].removable);
    EXPECT_EQ(c.drives[2].host_dir, "/home/user/.local/share/roamer/drive_c");
    EXPECT_EQ(c.drives[3].host_dir, "/home/user");
    EXPECT_FALSE(c.drives[4].mapped);
    // Counted from A = 1: the last letter is E, although nothing is mapped there.
    EXPECT_EQ(c.lastdrive, 5);
    EXPECT_EQ(c.environment, (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM",
                                                       "PATH=C:\\;C:\\ROAMER", "PROMPT=$P$G"}));
    EXPECT_EQ(c.memory, 600000u);
    EXPECT_FALSE(c.headless);
    EXPECT_EQ(c.scale, 0);
    EXPECT_FALSE(c.square);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_EQ(c.dos_emulator, "dosbox");
    // Relative defaults sit beside where the machine file would be.
    EXPECT_EQ(c.keys, "/home/user/.config/roamer/script.keys");
    EXPECT_EQ(c.snapdir, "/home/user/.config/roamer");
    EXPECT_EQ(c.trace, "");
    // 1996-03-07 09:05:00 UTC: 26 years from 1970 with 6 leap days = 9496
    // days, plus 31 + 29 + 6 days into 1996 = 9562 days; 9562 * 86400 +
    // 9 * 3600 + 5 * 60 = 826189500.
    EXPECT_EQ(c.clock_start, 826189500);
}

TEST_F(MachineFile, ReadsEveryKeyWithoutItsInlineComment) {
    // A semicolon begins a comment only after a blank: the one in C:\;C:\GAMES belongs to the
    // value, the one behind the run of spaces does not.
    Config c = parse("[drives]                 ; letter = [removable] host directory\n"
                     "A = removable floppy     ; not there yet\n"
                     "C = c\n"
                     "e = ~\n"
                     "lastdrive = e            ; five drives\n"
                     "\n"
                     "[environment]\n"
                     "PATH = C:\\;C:\\GAMES      ; the ; inside the value stays\n"
                     "temp = C:\\TEMP\n"
                     "\n"
                     "[machine]\n"
                     "memory = 268999          ; bytes\n"
                     "[video]\n"
                     "backend = headless   \n"
                     "scale = 3\n"
                     "aspect = square\n"
                     "fullscreen = yes\n"
                     "[programs]\n"
                     "dos_emulator = dosbox {program} -exit   ; emulator\n"
                     "[headless]\n"
                     "keys = scripts/run.keys\n"
                     "snapdir = snaps/\n"
                     "trace = /tmp/trace.log\n"
                     "clock = 2001-12-31 23:59:58   ; UTC\n");
    // Taken from the machine file's folder. The floppy folder does not exist, which a removable
    // drive is allowed.
    EXPECT_EQ(c.drives[0].host_dir, (dir / "floppy").string());
    EXPECT_TRUE(c.drives[0].removable);
    EXPECT_EQ(c.drives[2].host_dir, (dir / "c").string());
    EXPECT_FALSE(c.drives[3].mapped); // the file's drives replace the default set
    EXPECT_EQ(c.drives[4].host_dir, (dir / "home").string());
    EXPECT_EQ(c.lastdrive, 5);
    // The file's variables are merged into the built-in ones: PATH replaces the default, COMSPEC
    // and PROMPT stay, and temp is added with its name in upper case.
    EXPECT_EQ(c.environment,
              (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\;C:\\GAMES",
                                        "PROMPT=$P$G", "TEMP=C:\\TEMP"}));
    EXPECT_EQ(c.memory, 268999u);
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.scale, 3);
    EXPECT_TRUE(c.square);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.dos_emulator, "dosbox {program} -exit");
    EXPECT_EQ(c.keys, (dir / "scripts/run.keys").string());
    // The slash at the end of "snaps/" is dropped.
    EXPECT_EQ(c.snapdir, (dir / "snaps").string());
    EXPECT_EQ(c.trace, "/tmp/trace.log");
    // 2002-01-01 00:00:00 UTC is 1009843200; two seconds before it.
    EXPECT_EQ(c.clock_start, 1009843198);
}

TEST_F(MachineFile, KeepsTheDefaultDrivesWithoutADrivesSection) {
    // C is a fixed drive, so its folder must be there for the parse to succeed. The folder of
    // floppy A is left out, as A is removable.
    fs::create_directories(dir / "home/.local/share/roamer/drive_c");
    Config c = parse("[video]\nbackend = headless\n");
    EXPECT_EQ(c.drives[2].host_dir, (dir / "home/.local/share/roamer/drive_c").string());
    EXPECT_EQ(c.drives[3].host_dir, (dir / "home").string());
    // Once there is a machine file, the relative defaults sit beside it, not in the .config folder
    // under home.
    EXPECT_EQ(c.keys, (dir / "script.keys").string());
    EXPECT_EQ(c.snapdir, dir.string());
}

TEST_F(MachineFile, NamesTheLineOfEachFault) {
    struct Case {
        // A std::string, since some texts hold a NUL byte at which a plain C string would end.
        std::string text;
        // Counted from 1; 0 when the fault belongs to no single line, as when drive C: is missing
        // altogether.
        int line;
        const char* fault; // a part of the message
    };
    const Case cases[] = {
        {"[drives]\nC = c\n[sound]\nbeep = yes\n", 3, "unknown section [sound]"},
        {"[drives]\nC = c\n[sound]\n", 3, "unknown section"},
        {"\xEF\xBB\xBF[sound]\nbeep = yes\n", 1, "unknown section"},
        {"memory = 1\n[drives]\nC = c\n", 1, "before the first [section]"},
        {"[video]\ncolour = red\n", 2, "unknown key \"colour\""},
        {"[drives]\nC = c\nCD = c\n", 3, "unknown key"},
        {"[video]\nscale = 0\n", 2, "\"0\""},
        {"[video]\nscale = 2x\n", 2, "scale"},
        {"[video]\naspect = 16:9\n", 2, "4:3 or square"},
        {"[video]\nfullscreen = maybe\n", 2, "yes or no"},
        {"[video]\nbackend = x11\n", 2, "window or headless"},
        {"[machine]\nmemory = lots\n", 2, "byte count"},
        {"[machine]\nmemory = -5\n", 2, "byte count"},
        {"[machine]\nmemory = 4294967296\n", 2, "byte count"},
        {"[headless]\nclock = 1996-02-30 09:00:00\n", 2, "date and time"},
        {"[headless]\nclock = 1996-03-07\n", 2, "date and time"},
        {"[headless]\nkeys =\n", 2, "needed"},
        {"[drives]\nC = c\nlastdrive = 5\n", 3, "not a drive letter"},
        {"[drives]\nC = c\nA = removable\n", 3, "needed"},
        {"[drives]\nC = c\nD = nowhere\n", 3, "drive D: is missing"},
        {"[drives]\nC = c\nF = c\n", 3, "drive F: is above lastdrive"},
        {"[drives]\nC = c\nlastdrive = B\n", 2, "drive C: is above lastdrive"},
        {"[drives]\nD = c\n", 0, "no drive C:"},
        {"[drives]\nC = c\nc = c\n", 3, "given twice"},
        {"[drives\nC = c\n", 1, "not [section] or key = value"},
        {"[drives]\nC = c\njust words\n", 3, "not [section] or key = value"},
        {"[video]\nscale = 1\n  scale = 2\n", 3, "given twice"},
        // A NUL would end the value there and keep the part before it.
        {"[machine]\nmemory = 6\0\x30\x30\n"s, 2, "NUL byte"},
        {"[drives]\nC = c\0/elsewhere\n"s, 2, "NUL byte"},
        {"[video]\nbackend = headless\0window\n"s, 2, "NUL byte"},
        {"[video] ; \0\n"s, 1, "NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse(c.text);
            // Reached only when the parse accepts the text. The failure is recorded and the loop
            // goes on to the next case.
            ADD_FAILURE() << "no fault";
        } catch (const Fault& error) {
            // The line must match exactly, the message only in part, so its wording may change
            // around the expected words.
            EXPECT_EQ(error.line, c.line);
            EXPECT_NE(error.message.find(c.fault), std::string::npos) << error.message;
        }
    }
}

// A process that joins a running session meets a vanished folder as a drive
// not ready, not as a fault of the machine file.
TEST_F(MachineFile, AMissingFixedFolderIsAFaultOnlyWhenASessionStarts) {
    const std::string text = "[drives]\nC = c\nD = gone\n";
    EXPECT_THROW(parse(text), Fault);
    // The last argument, false, stands for joining a running session; left out, it acts as a
    // start, which is why the parse above throws.
    Config joined = machine::parse_config(text, dir.string(), (dir / "home").string(), false);
    // The drive stays mapped with its full path, so it is still a known drive whose folder happens
    // to be absent.
    EXPECT_TRUE(joined.drives[3].mapped);
    EXPECT_EQ(joined.drives[3].host_dir, (dir / "gone").string());
}

TEST_F(MachineFile, RefusesALineTooLongToRead) {
    // The value alone is 300 characters. The line is refused rather than cut, which would leave a
    // shortened command in force.
    std::string text = "[programs]\ndos_emulator = " + std::string(300, 'x') + "\n";
    try {
        parse(text);
        ADD_FAILURE() << "no fault";
    } catch (const Fault& error) {
        EXPECT_EQ(error.line, 2);
    }
}

// dos_emulator left out is the built-in default, dosbox, whether or not the
// host has it (a DOS binary then says it is not installed); given empty it
// is none.
TEST_F(MachineFile, DosEmulatorLeftOutIsDosboxAndEmptyIsNone) {
    const char* saved_path = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may no longer be good after the setenv calls
    // below.
    std::string old_path = saved_path ? saved_path : "";
    struct Case {
        const char* text;
        const char* emulator;
    };
    // An empty value is a choice here, unlike "keys =" in the table of faults, so the first two
    // rows must give different results.
    const Case cases[] = {
        {"[drives]\nC = c\n", "dosbox"},
        {"[drives]\nC = c\n[programs]\ndos_emulator =\n", ""},
        {"[programs]\ndos_emulator = mine {program}\n[drives]\nC = c\n", "mine {program}"},
    };
    // A PATH without dosbox changes nothing.
    for (const char* path : {old_path.c_str(), "/nonexistent"}) {
        setenv("PATH", path, 1);
        for (const Case& c : cases) EXPECT_EQ(parse(c.text).dos_emulator, c.emulator) << c.text;
    }
    // The environment belongs to the whole test program, and TearDown restores only the
    // configuration.
    setenv("PATH", old_path.c_str(), 1);
}

TEST_F(MachineFile, DosKeyboardIsALayoutDosboxKnows) {
    // Both settings are empty when left out, which keeps "not given" apart from any layout or
    // speed in the file.
    EXPECT_EQ(parse("[drives]\nC = c\n").dos_keyboard, "");
    EXPECT_EQ(parse("[drives]\nC = c\n").dos_cycles, "");
    Config c = parse("[drives]\nC = c\n[programs]\ndos_keyboard = GR\ndos_cycles = fixed 3000\n");
    // The layout is matched without regard to case and kept in lower case; the cycles, a value of
    // two words, stay as written.
    EXPECT_EQ(c.dos_keyboard, "gr");
    EXPECT_EQ(c.dos_cycles, "fixed 3000");
    try {
        parse("[drives]\nC = c\n[programs]\ndos_keyboard = de_DE\n");
        ADD_FAILURE() << "no fault";
    } catch (const Fault& error) {
        EXPECT_EQ(error.line, 4);
        // The message quotes the value as typed, not folded to lower case.
        EXPECT_EQ(error.message, "\"de_DE\" is not a keyboard layout DOSBox knows");
    }
}

TEST_F(MachineFile, LoadsTheNamedFileOrStopsWithItsLine) {
    fs::path file = dir / "machine.ini";
    // The unnamed stream is closed at the end of the statement, so the text is on the disk before
    // load_config reads it. Each later write replaces the whole file.
    std::ofstream(file) << "[drives]\nC = c\n[video]\nbackend = headless\n";
    // The variable names the machine file to load, so the user's own is not read.
    setenv("ROAMER_MACHINE", file.c_str(), 1);
    // Unlike parse, this fills the global machine::config, which TearDown puts back.
    machine::load_config();
    EXPECT_EQ(machine::config.file, file.string());
    // The relative "c" is taken from the folder of the named file, not from the directory the
    // tests run in.
    EXPECT_EQ(machine::config.drives[2].host_dir, (dir / "c").string());
    EXPECT_TRUE(machine::config.headless);

    std::ofstream(file) << "[drives]\nC = c\n\n[video]\nscale = none\n";
    EXPECT_EXIT(fault::stop_at_fault(machine::load_config), ::testing::ExitedWithCode(2),
                "^" + file.string() + ":5: \"none\" is not auto or a scale from 1 to 16\n$");
    // The terminal's own bytes in a value reach it as text.
    std::ofstream(file) << "[video]\nscale = \x1b]0;T\x07\n";
    // The escape and bell bytes must come out as the visible text \x1b and \x07, or the message
    // could retitle the terminal. Four backslashes in the source are two in the pattern, which
    // match one. The semicolon follows no blank and so starts no comment.
    EXPECT_EXIT(fault::stop_at_fault(machine::load_config), ::testing::ExitedWithCode(2),
                "^" + file.string() + ":2: \"\\\\x1b]0;T\\\\x07\" is not auto");
    // Left set, it would point later loads at a file that TearDown removes.
    unsetenv("ROAMER_MACHINE");
}

} // namespace

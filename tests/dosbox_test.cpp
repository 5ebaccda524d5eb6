// The files of a DOSBox run: the exit-code ladder, escaping, and the mounts;
// and carrying a view back, with what DOSBox does to a view done by hand.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "platform/dos/names.h"
#include "platform/programs/dosbox.h"
#include "platform/programs/dosbox_guest.h"
#include "platform/programs/dosbox_launch.h"
#include "platform/programs/dosbox_screen.h"

namespace {

namespace fs = std::filesystem;

TEST(DosboxFiles, ExitCodeFile) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {{"E0\r\n", 0}, {"E5\r\n", 5}, {"E255", 255}, {"E256", -1},
                          {"", -1},      {"E\r\n", -1}, {"5\r\n", -1}};
    for (const Case& c : cases) EXPECT_EQ(dosbox::exit_code_of(c.text), c.code) << c.text;
}

TEST(DosboxFiles, BatchRunsTheProgramAndWritesEveryCode) {
    dosbox::Plan plan;
    plan.work = 'Y';
    plan.drive = 'D';
    plan.directory = "GAMES\\OLD";
    plan.program = "X:\\PLAY.EXE";
    plan.args = {"/fast", "50%"};
    plan.environment = {"PATH=C:\\;D:\\BIN", "RATE=10%"};
    plan.capture_output = plan.feed_input = true;
    std::string text = dosbox::batch_text(plan);
    // '%' is doubled: DOSBox would take it for a variable.
    // Our before program runs in the work folder, then the program in its
    // own directory.
    EXPECT_NE(text.find("set PATH=C:\\;D:\\BIN\r\nset RATE=10%%\r\nY:\r\nBEFORE\r\n"
                        "D:\r\ncd \\GAMES\\OLD\r\n"
                        "X:\\PLAY.EXE /fast 50%% >> Y:\\OUT.TXT < Y:\\IN.TXT\r\n"),
              std::string::npos)
        << text;
    // The ladder: IF ERRORLEVEL n holds for n and more, so the last one that
    // holds sets the code; every code from 1 to 255 has its line.
    for (int level : {1, 5, 255})
        EXPECT_NE(text.find("if errorlevel " + std::to_string(level) +
                            " set ROAMERRC=" + std::to_string(level) + "\r\n"),
                  std::string::npos);
    // The after program last, once the code is written.
    EXPECT_TRUE(text.ends_with("echo E%ROAMERRC%> Y:\\CODE.TXT\r\nY:\r\nAFTER\r\n")) << text;
}

TEST(DosboxFiles, ConfigMountsQuietlyAndEnds) {
    dosbox::Plan plan;
    plan.work = 'Y';
    plan.mounts = {{'A', "/media/floppy", true}, {'C', "/home/u/drive c", false}};
    std::string text = dosbox::config_text(plan);
    EXPECT_NE(text.find("[autoexec]\n@echo off\nmount A \"/media/floppy\" -t floppy > nul\n"
                        "mount C \"/home/u/drive c\" > nul\ncall Y:\\RUN.BAT\nexit\n"),
              std::string::npos)
        << text;
    // Nothing of DOSBox's own shows: no scaler, no aspect correction, keys
    // by their US places for the layout to make characters of.
    for (const char* line : {"scaler=none\n", "aspect=false\n", "usescancodes=false\n",
                             "cycles=auto\n", "nosound=true\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* unsafe : {"a>b", "a|b", "a<b", "say \"x\"", "two\r\nlines"})
        EXPECT_FALSE(dosbox::batch_safe(unsafe)) << unsafe;
    EXPECT_TRUE(dosbox::batch_safe("C:\\GAMES\\X.EXE /w 50%"));
}

// The layout: keyb keeps code page 437 where the layout has a table for it
// (gr does, pl does not: DOSBox 0.74 says "No layout in pl for codepage
// 437"); us is DOSBox's own and needs no line.
TEST(DosboxFiles, ConfigSetsTheLayoutSoundAndCycles) {
    struct Case {
        const char* keyboard;
        bool sound;
        const char* cycles;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {"gr", false, "auto", "keyb gr 437 > nul\ncall", "nosound=false"},
        {"pl", true, "fixed 3000", "keyb pl > nul\ncall", "nosound=true"},
        {"us", true, "max", "cycles=max\n[mixer]\nnosound=false\n", "keyb "},
    };
    for (const Case& c : cases) {
        dosbox::Plan plan;
        plan.keyboard = c.keyboard;
        plan.sound = c.sound;
        plan.cycles = c.cycles;
        std::string text = dosbox::config_text(plan);
        EXPECT_NE(text.find(c.present), std::string::npos) << c.keyboard << "\n" << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << c.keyboard << "\n" << text;
    }
}

// Every line binds a key of DOSBox's to a key number and none is a hot key
// of DOSBox's own (their names start with hand_).
TEST(DosboxFiles, MapperBindsKeysAndNoHotKeys) {
    std::string text = dosbox::mapper_text();
    EXPECT_EQ(text.find("hand_"), std::string::npos);
    EXPECT_NE(text.find("key_a \"key 97\"\n"), std::string::npos);
    EXPECT_NE(text.find("key_f12 \"key 293\"\n"), std::string::npos);
    EXPECT_NE(text.find("key_lshift \"key 304\"\n"), std::string::npos);
}

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A folder as "name" -> its bytes, "/" for a directory, "-> leaf" for a
// link (the last part of its target).
std::map<std::string, std::string> contents(const fs::path& top) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        std::string name = entry.path().lexically_relative(top).string();
        if (entry.is_symlink())
            found[name] = "-> " + fs::read_symlink(entry.path()).filename().string();
        else if (entry.is_directory())
            found[name] = "/";
        else {
            std::ifstream in(entry.path(), std::ios::binary);
            found[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
    }
    return found;
}

class DosboxView : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "roamer-view-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& file : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(file.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

// Each case: the real folder's files, what DOSBox did in the view, then the
// real folder and the lines said. A and B start as A.TXT "a" and B.TXT "b",
// beside an empty directory SUB.
TEST_F(DosboxView, CarryBackReplaysWhatTheProgramDid) {
    using Act = std::function<void(const fs::path& view, const fs::path& real)>;
    struct Case {
        const char* what;
        Act act;
        std::map<std::string, std::string> after;
        std::vector<std::string> said;
    };
    const std::string sub = "/";
    const Case cases[] = {
        {"DEL deletes the file",
         [](auto& v, auto&) { fs::remove(v / "A.TXT"); },
         {{"B.TXT", "b"}, {"SUB", sub}},
         {}},
        {"a link moved into a real directory deletes nothing",
         [](auto& v, auto& r) { fs::rename(v / "A.TXT", r / "SUB" / "A.TXT"); },
         {{"A.TXT", "a"}, {"B.TXT", "b"}, {"SUB", sub}, {"SUB/A.TXT", "-> A.TXT"}},
         {}},
        {"a file replaced on the host meanwhile is not deleted",
         [](auto& v, auto& r) {
             fs::remove(v / "A.TXT");
             // Kept elsewhere, so the new file cannot get its inode number.
             fs::rename(r / "A.TXT", r.parent_path() / "held");
             put(r / "A.TXT", "other");
         },
         {{"A.TXT", "other"}, {"B.TXT", "b"}, {"SUB", sub}},
         {}},
        {"a read-only file is not deleted",
         [](auto& v, auto& r) {
             fs::permissions(r / "A.TXT", fs::perms::owner_write, fs::perm_options::remove);
             fs::remove(v / "A.TXT");
         },
         {{"A.TXT", "a"}, {"B.TXT", "b"}, {"SUB", sub}},
         {"D:\\X\\A.TXT was not deleted: it is read-only"}},
        {"a directory is never deleted",
         [](auto& v, auto&) { fs::remove(v / "SUB"); },
         {{"A.TXT", "a"}, {"B.TXT", "b"}, {"SUB", sub}},
         {}},
        {"renames run in rounds: B to C frees B for A",
         [](auto& v, auto&) {
             fs::rename(v / "B.TXT", v / "C.TXT");
             fs::rename(v / "A.TXT", v / "B.TXT");
         },
         {{"B.TXT", "a"}, {"C.TXT", "b"}, {"SUB", sub}},
         {}},
        {"a file deleted and made again replaces it",
         [](auto& v, auto&) {
             fs::remove(v / "A.TXT");
             put(v / "A.TXT", "fresh");
         },
         {{"A.TXT", "fresh"}, {"B.TXT", "b"}, {"SUB", sub}},
         {}},
        {"a new directory takes its new file and a file moved into it",
         [](auto& v, auto&) {
             fs::create_directories(v / "NEW" / "DEEP");
             put(v / "NEW" / "DEEP" / "N.TXT", "n");
             fs::rename(v / "A.TXT", v / "NEW" / "A.TXT");
         },
         {{"B.TXT", "b"},
          {"NEW", sub},
          {"NEW/A.TXT", "a"},
          {"NEW/DEEP", sub},
          {"NEW/DEEP/N.TXT", "n"},
          {"SUB", sub}},
         {}},
        {"a new file whose name a non-DOS entry holds is kept under an alias",
         [](auto& v, auto& r) {
             fs::create_symlink("nowhere", r / "c.txt");
             put(v / "C.TXT", "c");
         },
         // C~R2S: FNV-1a("C.TXT") mod 36^3 = 35092 = R2S in base 36.
         {{"A.TXT", "a"},
          {"B.TXT", "b"},
          {"C~R2S.TXT", "c"},
          {"SUB", sub},
          {"c.txt", "-> nowhere"}},
         {"D:\\X\\C.TXT was kept as C~R2S.TXT: the name is taken"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path real = root / ("real" + std::to_string(++number));
        fs::create_directory(real);
        put(real / "A.TXT", "a");
        put(real / "B.TXT", "b");
        fs::create_directory(real / "SUB");
        dosbox::View view;
        view.folder = (root / ("view" + std::to_string(number))).string();
        view.host_dir = real.string();
        view.shown = "D:\\X\\";
        ASSERT_TRUE(dosbox::make_view(view));
        c.act(view.folder, real);
        EXPECT_EQ(dosbox::carry_back(view), c.said);
        EXPECT_EQ(contents(real), c.after);
    }
}

} // namespace

namespace {

// AFTER.DAT: mode, columns, rows - 1, cursor column and row, then the cells.
std::string after_file(int mode, int columns, int last_row, int column, int row,
                       const std::vector<std::string>& lines) {
    std::string bytes{static_cast<char>(mode), static_cast<char>(columns),
                      static_cast<char>(last_row), static_cast<char>(column),
                      static_cast<char>(row)};
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const std::string line = r < int(lines.size()) ? lines[r] : "";
            bytes += c < int(line.size()) ? line[c] : ' ';
            bytes += '\x07';
        }
    return bytes;
}

TEST(DosboxScreen, TheAfterScreenIsTextOnlyIn80By25) {
    struct Case {
        int mode, columns, last_row;
        bool text;
    };
    const Case cases[] = {{3, 80, 24, true},  {2, 80, 24, true},  {7, 80, 24, true},
                          {3, 40, 24, false}, {3, 80, 49, false}, {0x13, 40, 24, false}};
    for (const Case& c : cases) {
        dosbox::After after =
            dosbox::read_after(after_file(c.mode, c.columns, c.last_row, 0, 0, {}));
        EXPECT_TRUE(after.found);
        EXPECT_EQ(after.text, c.text) << c.mode << " " << c.columns << " " << c.last_row;
    }
    // Mode 13h writes the five bytes alone; no file at all means the after
    // program never ran.
    EXPECT_FALSE(dosbox::read_after(std::string("\x13\x28\x18\0\0", 5)).text);
    EXPECT_FALSE(dosbox::read_after("").found);
}

// The rows from the start row to the cursor's, trailing blanks cut; the
// cursor's own row only when the program left text on it.
TEST(DosboxScreen, AfterRowsAreThoseTheProgramWrote) {
    std::vector<std::string> screen{"C:\\>HI", "HELLO  ", "  SECOND", "", "LAST"};
    struct Case {
        int start_row, column, row;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {1, 0, 3, {"HELLO", "  SECOND"}},
        {1, 4, 4, {"HELLO", "  SECOND", "", "LAST"}},
        {3, 0, 3, {}},
        // Cleared: the text is the top of the screen.
        {4, 0, 2, {"C:\\>HI", "HELLO", "  SECOND"}},
    };
    for (const Case& c : cases) {
        dosbox::After after = dosbox::read_after(after_file(3, 80, 24, c.column, c.row, screen));
        EXPECT_EQ(dosbox::after_rows(after, c.start_row), c.rows) << c.start_row << " " << c.row;
    }
}

// The trace names the program as DOS shows it, its arguments (quoted where
// they hold a blank), and DOSBox's own window when it shows in one.
TEST(DosboxLibrary, TheTraceTellsTheFallback) {
    EXPECT_EQ(dosbox::traced_words("C:\\GAMES\\X.COM", {"/w", "a b"}, false),
              "C:\\GAMES\\X.COM /w \"a b\"");
    EXPECT_EQ(dosbox::traced_words("C:\\X.COM", {}, true), "C:\\X.COM (own window)");
}

TEST(DosboxLibrary, OnlyAnElfNeedingTheLibraryTakesIt) {
    EXPECT_FALSE(dosbox::elf_needs("/bin/sh", "libSDL-1.2.so.0"));
    EXPECT_TRUE(dosbox::elf_needs("/bin/sh", "libc.so.6"));
    EXPECT_FALSE(dosbox::elf_needs("/etc/passwd", "libc.so.6"));
    EXPECT_FALSE(dosbox::elf_needs("/no/such/file", "libc.so.6"));
    if (::access("/usr/bin/dosbox", X_OK) == 0) {
        EXPECT_TRUE(dosbox::elf_needs("/usr/bin/dosbox", "libSDL-1.2.so.0"));
    }
}

} // namespace

// The files of a DOSBox run: the exit-code ladder, escaping, and the mounts;
// and carrying a view back, with what DOSBox does to a view done by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "platform/dos/names.h"
#include "platform/dosbox/dosbox.h"
#include "platform/dosbox/dosbox_config.h"
#include "platform/dosbox/dosbox_guest.h"
#include "platform/dosbox/dosbox_launch.h"
#include "platform/dosbox/dosbox_screen.h"
#include "platform/dosbox/dosbox_view.h"
#include "platform/dosbox/elf_needs.h"

namespace {

namespace fs = std::filesystem;

// The text must be an E followed by a number from 0 to 255; a line end after it is optional.
// Anything else gives -1, which no real exit code can be.
TEST(DosboxFiles, ExitCodeFile) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {{"E0\r\n", 0}, {"E5\r\n", 5}, {"E255", 255}, {"E256", -1},
                          {"", -1},      {"E\r\n", -1}, {"5\r\n", -1}};
    for (const Case& c : cases) EXPECT_EQ(dosbox::exit_code_of(c.text), c.code) << c.text;
}

TEST(DosboxFiles, BatchRunsTheProgramInEachDrivesDirectory) {
    dosbox::Plan plan;
    plan.work = 'Y';
    plan.drive = 'D';
    plan.directory = "GAMES\\OLD";
    plan.directories = {{'C', "DOS"}, {'E', "SOME~A1D\\DATA"}};
    plan.program = "D:\\GAMES\\OLD\\PLAY.EXE";
    plan.args = {"/fast", "50%"};
    plan.environment = {"PATH=C:\\;D:\\BIN", "RATE=10%"};
    plan.capture_output = plan.feed_input = true;
    std::string text = dosbox::batch_text(plan);
    // '%' is doubled: DOSBox would take it for a variable.
    // Our before program runs in the work folder, then every drive gets its
    // current directory and the program runs in the current one.
    EXPECT_NE(text.find("set PATH=C:\\;D:\\BIN\r\nset RATE=10%%\r\nY:\r\nBEFORE\r\n"
                        "cd C:\\DOS\r\ncd E:\\SOME~A1D\\DATA\r\nD:\r\ncd \\GAMES\\OLD\r\n"
                        "D:\\GAMES\\OLD\\PLAY.EXE /fast 50%% >> Y:\\OUT.TXT < Y:\\IN.TXT\r\n"),
              std::string::npos)
        << text;
    // The after program last, once the code is written.
    EXPECT_TRUE(text.ends_with(":found\r\nY:\r\nAFTER\r\n")) << text;
}

// What DOSBox's batch does with the lines after the program, for a program
// that ended with code: the code written and the IF ERRORLEVEL tests run.
struct Searched {
    std::string written;
    int tests = 0;
};

Searched run_code_search(const std::string& text, int code) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < text.size(); at = end + 2) {
        end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
    }
    auto label = [&](const std::string& name) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == ":" + name) return i;
        ADD_FAILURE() << "no label " << name;
        return lines.size();
    };
    Searched out;
    std::size_t at = 0;
    while (at < lines.size() && !lines[at].starts_with("X:\\")) ++at;
    for (++at; at < lines.size() && lines[at] != ":found";) {
        const std::string& line = lines[at];
        int level = 0;
        char target[16] = {};
        if (std::sscanf(line.c_str(), "if errorlevel %d goto %15s", &level, target) == 2) {
            ++out.tests;
            at = code >= level ? label(target) : at + 1;
        } else if (std::sscanf(line.c_str(), "goto %15s", target) == 1) {
            at = label(target);
        } else {
            if (line.starts_with("echo ")) out.written += line.substr(5) + "\n";
            ++at;
        }
    }
    return out;
}

// IF ERRORLEVEL n holds for n and more; each code is found in eight tests
// and written once, as exit_code_of reads it.
TEST(DosboxFiles, TheExitCodeIsFoundInEightTests) {
    dosbox::Plan plan;
    plan.work = 'Y';
    plan.program = "X:\\PLAY.EXE";
    std::string text = dosbox::batch_text(plan);
    for (int code = 0; code <= 255; ++code) {
        Searched searched = run_code_search(text, code);
        EXPECT_EQ(searched.tests, 8) << code;
        EXPECT_EQ(searched.written, "E" + std::to_string(code) + "> Y:\\CODE.TXT\n") << code;
    }
}

// The work folder's letter: the highest no drive uses, above the last
// drive where one is free, else the highest free one; Z: is DOSBox's own.
TEST(DosboxFiles, TheWorkFolderTakesTheHighestFreeLetter) {
    struct Case {
        const char* drives; // the machine's letters
        char lastdrive;
        char work;
    };
    const Case cases[] = {
        {"CD", 'E', 'Y'},
        {"ACDY", 'Z', 'X'},
        {"CDEFGHIJKLMNOPQRSTUVWXY", 'Z', 'B'},
        {"C", 'Y', 'Y'},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 'Z', 0},
        {"CY", 'E', 'X'}, // above E:, below the drive at Y:
    };
    for (const Case& c : cases) {
        std::array<bool, 26> used{};
        for (const char* letter = c.drives; *letter; ++letter) used[*letter - 'A'] = true;
        EXPECT_EQ(dosbox::work_letter(used, c.lastdrive - 'A' + 1), c.work) << c.drives;
    }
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
    // DOSBox's own US keys and code page 437: its keyboardlayout=us would
    // load code page 858, whose glyphs are not our cells'.
    EXPECT_NE(text.find("[dos]\nkeyboardlayout=none\n"), std::string::npos) << text;
    for (const char* unsafe : {"a>b", "a|b", "a<b", "say \"x\"", "two\r\nlines"})
        EXPECT_FALSE(dosbox::batch_safe(unsafe)) << unsafe;
    EXPECT_TRUE(dosbox::batch_safe("C:\\GAMES\\X.EXE /w 50%"));
}

// A kept DOSBox: its configuration mounts only the work folder and loops in
// KEEP.BAT (RUN.BAT, then WAIT until the next); each RUN.BAT mounts the
// drives afresh and undoes what the program before had: its letters, its
// layout (keyb for every program of a kept DOSBox, US too), its cycles,
// its variables this one lacks.
TEST(DosboxFiles, AKeptDosboxMountsInItsBatchAndUndoesTheProgramBefore) {
    dosbox::Plan plan;
    plan.keep = true;
    plan.work = 'Y';
    plan.mounts = {{'C', "/c", false}, {'D', "/views/d", false}, {'Y', "/work/run", false}};
    plan.environment = {"PATH=C:\\"};
    std::string config = dosbox::config_text(plan);
    EXPECT_NE(config.find("@echo off\nmount Y \"/work/run\" > nul\nY:\nKEEP.BAT\n"),
              std::string::npos)
        << config;
    EXPECT_EQ(config.find("mount C"), std::string::npos) << config;
    EXPECT_EQ(dosbox::keep_batch_text(),
              "@echo off\r\n:next\r\ncall RUN.BAT\r\nWAIT\r\nrescan > nul\r\ngoto next\r\n");

    struct Case {
        const char* what;
        bool reused;
        const char* unmount;
        const char* keyboard_before;
        const char* keyboard;
        const char* cycles_before;
        std::vector<std::string> unset;
        const char* prologue; // between "@echo off" and the variables
    };
    const Case cases[] = {
        {"a new DOSBox",
         false,
         "",
         "us",
         "us",
         "auto",
         {},
         "mount C \"/c\" > nul\r\nmount D \"/views/d\" > nul\r\n"},
        {"a kept one",
         true,
         "CE",
         "gr",
         "us",
         "max",
         {"RATE"},
         "mount -u C > nul\r\nmount -u E > nul\r\nmount C \"/c\" > nul\r\n"
         "mount D \"/views/d\" > nul\r\nkeyb us 437 > nul\r\n"
         "config -set cpu cycles=auto\r\nset RATE=\r\n"},
        {"the same layout again",
         true,
         "C",
         "us",
         "us",
         "auto",
         {},
         "mount -u C > nul\r\nmount C \"/c\" > nul\r\nmount D \"/views/d\" > nul\r\n"
         "keyb us 437 > nul\r\n"},
        {"another layout",
         true,
         "C",
         "us",
         "gr",
         "auto",
         {},
         "mount -u C > nul\r\nmount C \"/c\" > nul\r\nmount D \"/views/d\" > nul\r\n"
         "keyb gr 437 > nul\r\n"},
    };
    for (const Case& c : cases) {
        plan.reused = c.reused;
        plan.unmount = c.unmount;
        plan.keyboard_before = c.keyboard_before;
        plan.keyboard = c.keyboard;
        plan.cycles = "auto";
        plan.cycles_before = c.cycles_before;
        plan.unset = c.unset;
        std::string batch = dosbox::batch_text(plan);
        EXPECT_EQ(batch.find(std::string("@echo off\r\n") + c.prologue + "set PATH=C:\\\r\n"), 0u)
            << c.what << "\n"
            << batch;
    }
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
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the caller goes on.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder as "name" -> its bytes, "/" for a directory, "-> leaf" for a
// link (the last part of its target).
std::map<std::string, std::string> contents(const fs::path& top) {
    // A map is ordered by name, so the comparison does not depend on the order in which the host
    // lists a directory.
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        std::string name = entry.path().lexically_relative(top).string();
        // Links are tested first because is_directory follows them: a link to a directory would
        // otherwise be reported as a directory.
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
        // mkdtemp writes the chosen name over the X characters, so it needs the string's own
        // writable buffer; root is set only once the folder exists.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // One case takes the write permission from a file, so it is given back before the tree is
        // removed. Errors are ignored, as a link left by a case may lead nowhere.
        for (const auto& file : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(file.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

// Makes the view of a drive at real, with the ways given, in root/name.
struct MadeView {
    dosbox::Views views;
    fs::path tree; // what DOSBox mounts
};

bool make_view(MadeView& made, const fs::path& root, const std::string& name, const fs::path& real,
               std::vector<std::string> ways = {""}) {
    fs::path folder = root / name;
    made.tree = folder / "D";
    return dosbox::make_views(folder.string(), "/nowhere", {{'D', real.string(), ways, made.tree}},
                              made.views);
}

// Each case: what DOSBox did in the view of a drive's root, then the real
// folder and the lines said. The drive holds A.TXT "a", B.TXT "b", SUB
// holding IN.TXT "in", an empty folder EMPTY and "long name.txt" "long",
// whose alias is LONG~7US.TXT (FNV-1a("long name.txt") mod 36^3 = 10180 =
// 7US in base 36).
TEST_F(DosboxView, CarryBackReplaysWhatTheProgramDid) {
    using Act = std::function<void(const fs::path& view, const fs::path& real)>;
    struct Case {
        const char* what;
        Act act;
        std::map<std::string, std::string> changed; // from the drive as it was; "" is gone
        std::vector<std::string> said;
    };
    const std::string sub = "/", gone = "";
    const Case cases[] = {
        {"DEL deletes the file",
         [](auto& v, auto&) { fs::remove(v / "A.TXT"); },
         {{"A.TXT", gone}},
         {}},
        {"a link moved into a real directory deletes nothing",
         [](auto& v, auto& r) { fs::rename(v / "A.TXT", r / "SUB" / "A.TXT"); },
         {{"SUB/A.TXT", "-> A.TXT"}},
         {}},
        {"a file replaced on the host meanwhile is not deleted",
         [](auto& v, auto& r) {
             fs::remove(v / "A.TXT");
             // Kept elsewhere, so the new file cannot get its inode number.
             fs::rename(r / "A.TXT", r.parent_path() / "held");
             put(r / "A.TXT", "other");
         },
         {{"A.TXT", "other"}},
         {}},
        {"a read-only file is not deleted",
         [](auto& v, auto& r) {
             fs::permissions(r / "A.TXT", fs::perms::owner_write, fs::perm_options::remove);
             fs::remove(v / "A.TXT");
         },
         {},
         {"D:\\A.TXT was not deleted: it is read-only"}},
        {"a directory is never deleted through its link",
         [](auto& v, auto&) { fs::remove(v / "SUB"); },
         {},
         {}},
        {"RD of an empty folder removes the real one",
         [](auto& v, auto&) { fs::remove(v / "EMPTY"); },
         {{"EMPTY", gone}},
         {}},
        {"a file made in an empty folder reaches the real one",
         [](auto& v, auto&) { put(v / "EMPTY" / "N.TXT", "n"); },
         {{"EMPTY/N.TXT", "n"}},
         {}},
        {"renames run in rounds: B to C frees B for A",
         [](auto& v, auto&) {
             fs::rename(v / "B.TXT", v / "C.TXT");
             fs::rename(v / "A.TXT", v / "B.TXT");
         },
         {{"A.TXT", gone}, {"B.TXT", "a"}, {"C.TXT", "b"}},
         {}},
        {"a file deleted and made again replaces it",
         [](auto& v, auto&) {
             fs::remove(v / "A.TXT");
             put(v / "A.TXT", "fresh");
         },
         {{"A.TXT", "fresh"}},
         {}},
        {"DEL X and REN T X keep X's long host name",
         [](auto& v, auto&) {
             fs::remove(v / "LONG~7US.TXT");
             put(v / "T.TMP", "saved");
             fs::rename(v / "T.TMP", v / "LONG~7US.TXT");
         },
         {{"long name.txt", "saved"}},
         {}},
        {"a file renamed onto a deleted alias takes its long host name",
         [](auto& v, auto&) {
             fs::remove(v / "LONG~7US.TXT");
             fs::rename(v / "A.TXT", v / "LONG~7US.TXT");
         },
         {{"A.TXT", gone}, {"long name.txt", "a"}},
         {}},
        {"a rename onto an alias another rename frees takes its long host name",
         [](auto& v, auto&) {
             fs::rename(v / "LONG~7US.TXT", v / "L.TXT");
             fs::rename(v / "A.TXT", v / "LONG~7US.TXT");
         },
         {{"A.TXT", gone}, {"L.TXT", "long"}, {"long name.txt", "a"}},
         {}},
        {"a new directory takes its new file and a file moved into it",
         [](auto& v, auto&) {
             fs::create_directories(v / "NEW" / "DEEP");
             put(v / "NEW" / "DEEP" / "N.TXT", "n");
             fs::rename(v / "A.TXT", v / "NEW" / "A.TXT");
         },
         {{"A.TXT", gone},
          {"NEW", sub},
          {"NEW/A.TXT", "a"},
          {"NEW/DEEP", sub},
          {"NEW/DEEP/N.TXT", "n"}},
         {}},
        {"a new file whose name a non-DOS entry holds is kept under an alias",
         [](auto& v, auto& r) {
             fs::create_symlink("nowhere", r / "c.txt");
             put(v / "C.TXT", "c");
         },
         // C~R2S: FNV-1a("C.TXT") mod 36^3 = 35092 = R2S in base 36.
         {{"C~R2S.TXT", "c"}, {"c.txt", "-> nowhere"}},
         {"D:\\C.TXT was kept as C~R2S.TXT: the name is taken"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path real = root / ("real" + std::to_string(++number));
        fs::create_directory(real);
        put(real / "A.TXT", "a");
        put(real / "B.TXT", "b");
        put(real / "long name.txt", "long");
        fs::create_directory(real / "SUB");
        put(real / "SUB" / "IN.TXT", "in");
        fs::create_directory(real / "EMPTY");
        std::map<std::string, std::string> expected = contents(real);
        for (const auto& [name, bytes] : c.changed)
            if (bytes.empty())
                expected.erase(name);
            else
                expected[name] = bytes;
        MadeView made;
        ASSERT_TRUE(make_view(made, root, "view" + std::to_string(number), real));
        // The view itself: every entry a link by its DOS name, the empty
        // folder a folder of its own.
        EXPECT_EQ(contents(made.tree),
                  (std::map<std::string, std::string>{{"A.TXT", "-> A.TXT"},
                                                      {"B.TXT", "-> B.TXT"},
                                                      {"EMPTY", "/"},
                                                      {"LONG~7US.TXT", "-> long name.txt"},
                                                      {"SUB", "-> SUB"}}));
        c.act(made.tree, real);
        EXPECT_EQ(dosbox::carry_back(made.views), c.said);
        EXPECT_EQ(contents(real), expected);
        dosbox::remove_views(made.views);
        EXPECT_FALSE(fs::exists(root / ("view" + std::to_string(number))));
    }
}

// The way down to a directory two long-named folders deep is a tree of
// views; beside it the folders are links, and what happens at any level
// reaches its real folder. The aliases: four characters, '~', FNV-1a of
// the host name mod 36^3 in base 36: "my games" 38480 = TOW, "old ones"
// 8171 = 6AZ, "read me.txt" 8143 = 6A7, "other dir" 31310 = O5Q.
TEST_F(DosboxView, TheWayDownIsATreeOfViews) {
    fs::path real = root / "drive";
    fs::create_directories(real / "my games" / "old ones");
    put(real / "my games" / "old ones" / "play.com", "p");
    put(real / "my games" / "read me.txt", "r");
    put(real / "TOP.TXT", "t");
    fs::create_directories(real / "other dir" / "deep");
    MadeView made;
    ASSERT_TRUE(make_view(made, root, "views", real, {"MYGA~TOW\\OLDO~6AZ"}));
    EXPECT_EQ(contents(made.tree),
              (std::map<std::string, std::string>{{"MYGA~TOW", "/"},
                                                  {"MYGA~TOW/OLDO~6AZ", "/"},
                                                  {"MYGA~TOW/OLDO~6AZ/PLAY.COM", "-> play.com"},
                                                  {"MYGA~TOW/READ~6A7.TXT", "-> read me.txt"},
                                                  {"OTHE~O5Q", "-> other dir"},
                                                  {"TOP.TXT", "-> TOP.TXT"}}));
    put(made.tree / "NEW.TXT", "two up");
    fs::rename(made.tree / "TOP.TXT", made.tree / "RENAMED.TXT");
    fs::remove(made.tree / "MYGA~TOW" / "READ~6A7.TXT");
    put(made.tree / "MYGA~TOW" / "OLDO~6AZ" / "SAVE.DAT", "s");
    EXPECT_EQ(dosbox::carry_back(made.views), std::vector<std::string>{});
    EXPECT_EQ(contents(real),
              (std::map<std::string, std::string>{{"NEW.TXT", "two up"},
                                                  {"RENAMED.TXT", "t"},
                                                  {"my games", "/"},
                                                  {"my games/old ones", "/"},
                                                  {"my games/old ones/SAVE.DAT", "s"},
                                                  {"my games/old ones/play.com", "p"},
                                                  {"other dir", "/"},
                                                  {"other dir/deep", "/"}}));
}

// Views a killed run left are carried back from their record alone: new
// entries and renames go back; a link that is gone is not taken for a
// deletion, since nothing saw whether DEL or a move took it.
TEST_F(DosboxView, ViewsLeftBehindAreCarriedBackFromTheirRecord) {
    fs::path real = root / "drive";
    fs::create_directories(real / "my games");
    put(real / "my games" / "A.TXT", "a");
    put(real / "my games" / "B.TXT", "b");
    fs::path folder, tree;
    {
        MadeView made;
        ASSERT_TRUE(make_view(made, root, "left", real, {"MYGA~TOW"}));
        folder = made.views.folder;
        tree = made.tree;
        put(tree / "MYGA~TOW" / "NEW.TXT", "n");
        fs::rename(tree / "MYGA~TOW" / "A.TXT", tree / "MYGA~TOW" / "C.TXT");
        fs::remove(tree / "MYGA~TOW" / "B.TXT");
    } // the process that made them ends without carrying them back
    EXPECT_EQ(dosbox::views_owner(folder), "/nowhere");
    EXPECT_EQ(dosbox::carry_back_left(folder), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(contents(real), (std::map<std::string, std::string>{{"my games", "/"},
                                                                  {"my games/B.TXT", "b"},
                                                                  {"my games/C.TXT", "a"},
                                                                  {"my games/NEW.TXT", "n"}}));
}

// Nothing is followed out of a view: a level that became a link to another
// folder is not read, so nothing of that folder is carried anywhere.
TEST_F(DosboxView, ALevelThatBecameALinkIsNotFollowed) {
    fs::path real = root / "drive";
    fs::create_directories(real / "my games");
    fs::create_directories(root / "elsewhere");
    put(root / "elsewhere" / "X.TXT", "x");
    MadeView made;
    ASSERT_TRUE(make_view(made, root, "views", real, {"MYGA~TOW"}));
    fs::remove(made.tree / "MYGA~TOW");
    fs::create_directory_symlink(root / "elsewhere", made.tree / "MYGA~TOW");
    EXPECT_EQ(dosbox::carry_back(made.views), std::vector<std::string>{});
    EXPECT_EQ(contents(real), (std::map<std::string, std::string>{{"my games", "/"}}));
    EXPECT_EQ(contents(root / "elsewhere"), (std::map<std::string, std::string>{{"X.TXT", "x"}}));
}

// The sweep takes the views of a session that is gone and leaves those of
// a session whose lock is held, a link in place of a folder, and a folder
// others may enter.
TEST_F(DosboxView, TheSweepTakesOnlyViewsOfSessionsThatAreGone) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    std::string old = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    fs::path live = root / "roamer-session-LIVE01", dead = root / "roamer-session-DEAD01";
    fs::create_directory(live);
    put(live / "lock", "");
    int lock = ::open((live / "lock").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_SH), 0);
    std::map<std::string, fs::path> reals;
    for (const fs::path& session : {live, dead}) {
        std::string folder = dosbox::views_folder(session.string());
        ASSERT_EQ(fs::path(folder), root / "state" / "roamer" / "views" / session.filename());
        fs::path real = root / ("drive-" + session.filename().string());
        fs::create_directories(real / "my games");
        dosbox::Views views;
        ASSERT_TRUE(dosbox::make_views(folder, session.string(),
                                       {{'D', real.string(), {"MYGA~TOW"}, folder + "/D"}}, views));
        put(fs::path(folder) / "D" / "MYGA~TOW" / "NEW.TXT", "n");
        reals[session.filename().string()] = real;
    }
    fs::path views = root / "state" / "roamer" / "views";
    // Both would be taken but for what they are: their owner is gone.
    fs::create_directory(root / "elsewhere");
    put(root / "elsewhere" / "owner", dead.string());
    fs::create_directory_symlink(root / "elsewhere", views / "a-link");
    fs::create_directory(views / "open");
    put(views / "open" / "owner", dead.string());
    fs::permissions(views / "open", fs::perms::all, fs::perm_options::replace);
    dosbox::sweep_views();
    if (saved)
        ::setenv("XDG_STATE_HOME", old.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    ::close(lock);
    EXPECT_TRUE(fs::exists(views / live.filename() / "D" / "MYGA~TOW" / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(reals[live.filename().string()] / "my games" / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(views / dead.filename()));
    EXPECT_EQ(read_text(reals[dead.filename().string()] / "my games" / "NEW.TXT"), "n");
    EXPECT_TRUE(fs::exists(root / "elsewhere" / "owner"));
    EXPECT_TRUE(fs::exists(views / "open" / "owner"));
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

// The keys DOSBox's BIOS held unread follow the cells, or the five bytes
// where there are none: a count, then ASCII and scan code each. A count
// longer than the bytes there gives what is there; none at all, no keys.
TEST(DosboxScreen, TheAfterFileEndsWithTheKeysLeftUnread) {
    const std::string keys{3, 'a', 0x1E, 0, 0x3B, 13, 0x1C};
    const std::vector<std::uint16_t> pairs{0x1E61, 0x3B00, 0x1C0D};
    EXPECT_EQ(dosbox::read_after(after_file(3, 80, 24, 0, 0, {}) + keys).keys, pairs);
    EXPECT_EQ(dosbox::read_after(std::string("\x13\x28\x18\0\0", 5) + keys).keys, pairs);
    std::string cut = keys.substr(0, 4);
    EXPECT_EQ(dosbox::read_after(after_file(3, 80, 24, 0, 0, {}) + cut).keys,
              std::vector<std::uint16_t>{0x1E61});
    EXPECT_TRUE(dosbox::read_after(after_file(3, 80, 24, 0, 0, {})).keys.empty());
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

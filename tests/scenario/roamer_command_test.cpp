// The roamer command: setting up drive C: on first use, keeping the user's
// files on later starts, refreshing changed programs, and its one-line
// errors. It runs headless here, on the scenario's own machine file.
#include <sys/mount.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include "tests/scenario/browser_scenario.h"

namespace {

using namespace browser_scenario;

const fs::path build_dir = fs::path(ROAMER_DIR).parent_path();

// The build's roamer command, or one of a copied tree.
scenario::Result roamer(scenario::Machine& m, const std::vector<std::string>& args = {},
                        const fs::path& command = build_dir / "roamer") {
    return m.run(command.string(), args);
}

// The same with the host environment changed: env's NAME=value words and
// -u NAME, then the command.
scenario::Result roamer_with(scenario::Machine& m, std::vector<std::string> env_words,
                             const std::vector<std::string>& args = {}) {
    env_words.push_back((build_dir / "roamer").string());
    env_words.insert(env_words.end(), args.begin(), args.end());
    return m.run("/usr/bin/env", env_words);
}

// Every file under folder, by its path below it, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = scenario::Machine::read(entry);
    return files;
}

// A moved copy of the build's command and its ROAMER directory.
fs::path copy_of_build(scenario::Machine& m) {
    fs::path tree = m.root() / "tree";
    fs::create_directories(tree / "ROAMER");
    fs::copy_file(build_dir / "roamer", tree / "roamer");
    for (const char* program : {"ROAMERC.EXE", "EGAVGA.BGI", "COMMAND.COM"})
        fs::copy_file(fs::path(ROAMER_DIR) / program, tree / "ROAMER" / program);
    return tree;
}

// The names whose bytes differ, or that only one of the two holds (so that a
// failure names files instead of printing programs).
std::vector<std::string> differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a)
        if (!b.contains(name) || b.at(name) != bytes) names.push_back(name);
    for (const auto& [name, bytes] : b)
        if (!a.contains(name)) names.push_back(name);
    return names;
}

bool same_file(const fs::path& a, const fs::path& b) {
    return scenario::Machine::read(a) == scenario::Machine::read(b);
}

bool one_line(const std::string& err, const std::string& part) {
    return err.starts_with("roamer: ") && err.find('\n') == err.size() - 1 && contains(err, part);
}

TEST(RoamerCommand, FirstRunCopiesTheProgramsInstallsAndStartsInOneSession) {
    scenario::Machine m;
    m.keys("Esc y");
    scenario::Result r = roamer(m);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    fs::path c = m.drive('c');
    EXPECT_TRUE(same_file(c / "COMMAND.COM", fs::path(ROAMER_DIR) / "COMMAND.COM"));
    EXPECT_TRUE(same_file(c / "ROAMER/ROAMERC.EXE", fs::path(ROAMER_DIR) / "ROAMERC.EXE"));
    EXPECT_TRUE(same_file(c / "ROAMER/EGAVGA.BGI", fs::path(ROAMER_DIR) / "EGAVGA.BGI"));
    // The install's defaults, with the home folder C:\ROAMER.
    EXPECT_EQ(m.read(c / "roamer.cfg"), settings_bytes(10, 8, 0, "*.*  ", 0, "C:\\ROAMER"));
    EXPECT_TRUE(contains(m.read(c / "roamer.bat"), "C:\\ROAMER\\ROAMERC -NOBATCH"));
    EXPECT_TRUE(contains(r.out, "File ROAMER.BAT created and stored in the ROOT!"));
    // One session: the install's end, then the launcher's first start, in
    // one trace, with the key script read on from where it was.
    std::string trace = m.trace();
    std::size_t installed = trace.find("ROAMERC.EXE exit 0");
    std::size_t started = trace.find("spawnv C:\\ROAMER\\brixolan.exe");
    EXPECT_NE(installed, std::string::npos) << trace;
    EXPECT_GT(started, installed) << trace;
    // The first start's own batch stays till the next; its helpers do not.
    for (const char* helper : {"FIRSTRUN.CD", "FIRSTRUN.DIR", "FIRSTCD.BAT"})
        EXPECT_FALSE(fs::exists(c / "ROAMER" / helper)) << helper;
}

// A disk of the given size in folder: a tmpfs mounted there, else (where
// mounting is not allowed) a limit on the size of every file the runs
// write, which fails their writes as a full disk does.
class SmallDisk {
  public:
    SmallDisk(const fs::path& folder, rlim_t bytes) : folder_(folder) {
        std::string size = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
        if (mounted_) return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = {bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, saved_signal_);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

  private:
    fs::path folder_;
    bool mounted_ = false;
    rlimit saved_{};
    void (*saved_signal_)(int) = SIG_DFL;
};

// First use with too little room for the programs: a one-line error, and
// every file left in C: is whole (no temporary copy, no cut program).
TEST(RoamerCommand, AFullDiskOnFirstUseLeavesNothingHalfWritten) {
    const auto size_of = [](const char* program) {
        return fs::file_size(fs::path(ROAMER_DIR) / program);
    };
    struct Row {
        const char* what;
        rlim_t bytes;
    } rows[] = {
        {"no room for COMMAND.COM", 1 << 20},
        // COMMAND.COM fits, ROAMERC.EXE does not.
        {"no room for ROAMERC.EXE",
         static_cast<rlim_t>(size_of("COMMAND.COM") + size_of("ROAMERC.EXE") / 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scenario::Machine m;
        fs::path c = m.drive('c');
        m.keys("Esc y");
        std::map<std::string, std::string> left;
        scenario::Result r;
        {
            SmallDisk disk(c, row.bytes);
            r = roamer(m);
            left = files_under(c);
        }
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(one_line(r.err, "cannot copy")) << r.err;
        EXPECT_TRUE(r.err.ends_with(": No space left on device\n") ||
                    r.err.ends_with(": File too large\n"))
            << r.err;
        for (const auto& [name, bytes] : left) {
            if (name.ends_with(".roamer-new")) {
                ADD_FAILURE() << name << " stayed";
                continue;
            }
            fs::path built = fs::path(ROAMER_DIR) / fs::path(name).filename();
            EXPECT_TRUE(bytes == scenario::Machine::read(built)) << name << " is cut";
        }
    }
}

TEST(RoamerCommand, LaterStartsKeepTheUsersSettingsLauncherAndFiles) {
    scenario::Machine m;
    m.keys("Esc y");
    ASSERT_EQ(roamer(m).exit_code, 0);
    fs::path c = m.drive('c');
    std::string settings = settings_bytes(14, 1, 3, "*.txt", 1, "C:\\ROAMER");
    m.write(c / "roamer.cfg", settings);
    m.write(c / "NOTES.TXT", "mine\r\n");
    m.write(c / "ROAMER/MY.BAT", "@echo mine\r\n");
    std::string launcher = m.read(c / "roamer.bat");

    scenario::Result r = roamer(m);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(m.read(c / "roamer.cfg"), settings);
    EXPECT_EQ(m.read(c / "roamer.bat"), launcher);
    EXPECT_EQ(m.read(c / "NOTES.TXT"), "mine\r\n");
    EXPECT_EQ(m.read(c / "ROAMER/MY.BAT"), "@echo mine\r\n");
    EXPECT_FALSE(contains(r.out, "created and stored")) << "installed again";
    EXPECT_FALSE(fs::exists(c / "ROAMER/FIRSTRUN.BAT")) << "the first start's batch stayed";
}

TEST(RoamerCommand, AChangedInstalledProgramReplacesItsCopyAndNothingElse) {
    scenario::Machine m;
    fs::path tree = copy_of_build(m);
    m.keys("Esc y");
    ASSERT_EQ(roamer(m, {}, tree / "roamer").exit_code, 0);
    ASSERT_EQ(roamer(m, {}, tree / "roamer").exit_code, 0);
    fs::path c = m.drive('c');
    std::map<std::string, std::string> before = files_under(c);

    // An upgraded ROAMERC.EXE: bytes after the ELF image change the file
    // and leave the program as it was.
    std::string upgraded = m.read(tree / "ROAMER/ROAMERC.EXE") + "upgrade";
    m.write(tree / "ROAMER/ROAMERC.EXE", upgraded, true);
    scenario::Result r = roamer(m, {}, tree / "roamer");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, std::string> after = files_under(c);
    EXPECT_EQ(differing(before, after), std::vector<std::string>{"ROAMER/ROAMERC.EXE"});
    EXPECT_TRUE(after["ROAMER/ROAMERC.EXE"] == upgraded) << "not the upgraded program";
}

TEST(RoamerCommand, FindsItsMachineFileInTheXdgConfigHome) {
    scenario::Machine m;
    fs::path config = m.root() / "config";
    m.write(config / "roamer/machine.ini",
            "[drives]\nC = drive\n[video]\nbackend = headless\n[headless]\nkeys = " +
                (m.root() / "script.keys").string() + "\n");
    fs::create_directories(config / "roamer/drive");
    m.keys("Esc y");
    scenario::Result r =
        roamer_with(m, {"-u", "ROAMER_MACHINE", "XDG_CONFIG_HOME=" + config.string(),
                        "HOME=" + m.root().string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(config / "roamer/drive/roamer.cfg"));
    EXPECT_TRUE(fs::exists(config / "roamer/drive/ROAMER/ROAMERC.EXE"));
}

TEST(RoamerCommand, WritesTheDefaultMachineOnceNamingTheXdgDataHome) {
    scenario::Machine m;
    fs::path config = m.root() / "config", data = m.root() / "data";
    std::vector<std::string> env = {"-u", "ROAMER_MACHINE", "XDG_CONFIG_HOME=" + config.string(),
                                    "XDG_DATA_HOME=" + data.string(), "HOME=" + m.root().string()};
    // No display here, so it stops after writing the file.
    scenario::Result r = roamer_with(m, env);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(one_line(r.err, "no display")) << r.err;
    std::string machine = m.read(config / "roamer/machine.ini");
    EXPECT_TRUE(contains(machine, "C = " + data.string() + "/roamer/drive_c\n")) << machine;
    EXPECT_TRUE(contains(machine, "backend = window\n")) << machine;
    // The DOSBox keys, commented out at the values a machine without them has.
    for (const char* line :
         {"\n; dos_emulator = dosbox ", "\n; dos_keyboard = ", "\n; dos_cycles = auto "})
        EXPECT_TRUE(contains(machine, "[programs]\n") && contains(machine, line)) << machine;

    m.write(config / "roamer/machine.ini", "[drives]\nC = mine\n");
    roamer_with(m, env);
    EXPECT_EQ(m.read(config / "roamer/machine.ini"), "[drives]\nC = mine\n");
}

TEST(RoamerCommand, SaysInOneLineWhatIsMissing) {
    struct Case {
        const char* what;
        std::string machine; // the machine file's text; empty: the scenario's own
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"machine file", "", {"--machine", "/nonexistent/machine.ini"}, "not found"},
        {"display", "[drives]\nC = c\n[video]\nbackend = window\n", {}, "no display"},
        {"drive C:", "[drives]\nC = gone\n[video]\nbackend = headless\n", {}, "is missing"},
        {"drive C: mapped", "[drives]\nD = c\n[video]\nbackend = headless\n", {}, "no drive C:"},
        {"argument", "", {"--colour"}, "unknown argument '--colour'"},
        {"file name", "", {"--machine"}, "needs a file name"},
    };
    for (const Case& c : cases) {
        scenario::Machine m;
        std::vector<std::string> args = c.args;
        if (!c.machine.empty())
            args = {"--machine", m.write(m.root() / "own.ini", c.machine).string()};
        scenario::Result r = roamer(m, args);
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_TRUE(one_line(r.err, c.message)) << c.what << ": " << r.err;
    }
}

TEST(RoamerCommand, AMovedTreeWithoutItsProgramsSaysWhichIsMissing) {
    scenario::Machine m;
    fs::path tree = copy_of_build(m);
    fs::remove(tree / "ROAMER/COMMAND.COM");
    scenario::Result r = roamer(m, {}, tree / "roamer");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(one_line(r.err, (tree / "ROAMER/COMMAND.COM").string() + " is missing")) << r.err;
    EXPECT_FALSE(fs::exists(m.drive('c') / "ROAMER")) << "set up C: without its programs";
}

// Where ROAMER starts: the DOS directory of FOLDER, else of the folder
// roamer was started in when a drive holds it, else C:\; on the first start
// (which installs on C:) as on later ones. A FOLDER that is on no drive or
// no folder is a one-line error.
TEST(RoamerCommand, StartsWhereTheUserIs) {
    struct Row {
        const char* what;
        const char* cwd;               // below the scenario's root
        std::vector<std::string> args; // "@" stands for the scenario's root
        const char* start;             // the directory ROAMER shows, or ""
        const char* fault;             // the error's text otherwise
    } rows[] = {
        {"in a folder of D:", "d/GAMES", {}, "D:\\GAMES", ""},
        {"in a folder of C:", "c/GAMES", {}, "C:\\GAMES", ""},
        {"outside every drive", "elsewhere", {}, "C:\\", ""},
        {"FOLDER on D:", "elsewhere", {"@/d/GAMES"}, "D:\\GAMES", ""},
        {"FOLDER relative", "d", {"GAMES"}, "D:\\GAMES", ""},
        {"FOLDER outside every drive",
         "d/GAMES",
         {"@/elsewhere"},
         "",
         "is on none of the machine's drives"},
        {"FOLDER a file", "elsewhere", {"@/elsewhere/file"}, "", "is not a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scenario::Machine m;
        m.map_drive('D');
        fs::create_directories(m.drive('d') / "GAMES");
        fs::create_directories(m.drive('c') / "GAMES");
        m.write(m.root() / "elsewhere" / "file", "text");
        std::vector<std::string> args;
        for (std::string arg : row.args)
            args.push_back(arg.starts_with("@") ? m.root().string() + arg.substr(1) : arg);
        for (const char* start : {"first", "later"}) {
            SCOPED_TRACE(start);
            m.keys("snap start.png Esc y");
            fs::remove(m.root() / "snaps" / "start.png");
            std::vector<std::string> words = {"sh", "-c", "cd \"$0\" && exec \"$@\"",
                                              (m.root() / row.cwd).string(),
                                              (build_dir / "roamer").string()};
            words.insert(words.end(), args.begin(), args.end());
            scenario::Result r = m.run("/usr/bin/env", words);
            if (*row.fault) {
                EXPECT_EQ(r.exit_code, 1);
                EXPECT_TRUE(one_line(r.err, row.fault)) << r.err;
                continue;
            }
            ASSERT_EQ(r.exit_code, 0) << r.err;
            // The directory is centred on row 1 in the install's colours.
            std::string shown = row.start;
            EXPECT_EQ(text_at(m.snap("start.png"), 320 - 4 * static_cast<int>(shown.size()), 8,
                              shown, 10, 8),
                      "");
        }
    }
}

TEST(RoamerCommand, HelpAndVersion) {
    scenario::Machine m;
    scenario::Result help = roamer(m, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: roamer [--machine FILE] [FOLDER]\n")) << help.out;
    scenario::Result version = roamer(m, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "roamer " ROAMER_VERSION "\n");
}

} // namespace

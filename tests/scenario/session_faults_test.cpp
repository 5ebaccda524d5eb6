// Faults around the session, on the real binaries: where the machine lock
// goes when the usual folders cannot be used, sessions killed by SIGKILL in
// the middle of the launch cycle, a drive's folder that vanishes while a
// session runs, and entries planted where the spare files go.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>

#include "tests/scenario/browser_scenario.h"
#include "tests/support/unprivileged.h"

namespace {

using namespace browser_scenario;

// Environment variables changed for the runs of one test, put back after.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1)
                       : ::unsetenv(it->first.c_str());
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

const std::string uid_text = std::to_string(::geteuid());

// The lock file in folder ("" when there is none).
std::string lock_file_in(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".lock") return entry.path().filename().string();
    return "";
}

scenario::Result echo_started(scenario::Machine& m) {
    m.keys("");
    return m.run("COMMAND.COM", {"/C", "ECHO", "started"});
}

// Without a runtime directory and with a home that cannot hold the state
// directory, or a lock folder someone else could write or holds, a session
// still starts, with its lock in a private folder of the temporary directory.
TEST(SessionLockFolder, ASessionStartsWhereverTheUsualFolderFails) {
    struct Row {
        const char* what;
        std::function<std::string(scenario::Machine&)> home; // HOME for the runs
        bool foreign_folder;                                 // roamer-UID others may write
        const char* lock_folder;                             // where the lock must go
    } rows[] = {
        {"HOME that does not exist", [](scenario::Machine&) { return "/nonexistent"; }, false, ""},
        {"HOME that names a file",
         [](scenario::Machine& m) { return m.write(m.root() / "home", "a file").string(); }, false,
         ""},
        {"a lock folder others may write", [](scenario::Machine&) { return "/nonexistent"; }, true,
         "-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scenario::Machine m;
        fs::path temp = m.root() / "tmp";
        fs::path foreign = temp / ("roamer-" + uid_text);
        fs::create_directories(temp);
        if (row.foreign_folder) {
            fs::create_directories(foreign);
            ::chmod(foreign.c_str(), 0777);
        }
        ScopedEnvironment env;
        env.set("XDG_RUNTIME_DIR", std::nullopt);
        env.set("XDG_STATE_HOME", std::nullopt);
        env.set("TMPDIR", temp.string());
        env.set("HOME", row.home(m));
        scenario::Result r = echo_started(m);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "started\n");
        EXPECT_EQ(r.err, "");
        fs::path used = temp / ("roamer-" + uid_text + row.lock_folder);
        std::string lock = lock_file_in(used);
        ASSERT_NE(lock, "") << used;
        if (!row.foreign_folder) continue;
        EXPECT_EQ(lock_file_in(foreign), "") << "the foreign folder is never used";
        // Someone holds a lock of that name in the foreign folder, which
        // may even be another user's: no start is refused for it.
        int held = ::open((foreign / lock).c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        }
        r = echo_started(m);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "started\n");
        ::close(held);
    }
}

// Where a session's folder went: a host program of the session prints it.
constexpr char where_script[] = "#!/bin/sh\necho \"$ROAMER_SESSION\"\n";

struct RuntimeRow {
    const char* what;
    std::function<fs::path(const fs::path& root)> runtime; // XDG_RUNTIME_DIR
    bool taken;                                            // the session goes in it
};

// The session folder's base for one runtime folder: 0 when the session
// starts in the place it should and says so in one line when it passes the
// runtime folder over; else the number of the check that failed, the
// reason on standard error (this may run in a child as another user).
int session_base_check(scenario::Machine& m, const RuntimeRow& row, const fs::path& runtime) {
    fs::path temp = m.root() / "tmp";
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", runtime.string());
    env.set("XDG_STATE_HOME", std::nullopt);
    env.set("TMPDIR", temp.string());
    env.set("HOME", "/nonexistent");
    struct stat before {};
    ::lstat(runtime.c_str(), &before);
    m.keys("");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "WHERE"});
    fs::path base = row.taken ? runtime : temp;
    std::string line = row.taken ? ""
                                 : "The runtime folder " + runtime.string() +
                                       " is not this user's private folder: the session folder "
                                       "goes in " +
                                       temp.string() + "\n";
    struct stat after {};
    ::lstat(runtime.c_str(), &after);
    int failed = r.exit_code != 0                                                   ? 1
                 : !r.out.starts_with((base / "roamer-session-").string())          ? 2
                 : r.err != line                                                    ? 3
                 : before.st_uid != after.st_uid || before.st_mode != after.st_mode ? 4
                                                                                    : 0;
    if (failed)
        std::fprintf(stderr, "%s, uid %d: check %d: exit %d, out \"%s\", err \"%s\"\n", row.what,
                     static_cast<int>(::geteuid()), failed, r.exit_code, r.out.c_str(),
                     r.err.c_str());
    return failed;
}

// A runtime folder that is missing, a file, another user's or open to
// others (as after su without -) is passed over for the temporary
// directory, as root and as an ordinary user; this user's private one is
// taken.
TEST(SessionBase, ARuntimeFolderNotPrivatelyThisUsersIsPassedOver) {
    // Folders of another user: root's for nobody, nobody's for root.
    char pattern[] = "/tmp/roamer-others-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fs::path others = pattern;
    ::chmod(others.c_str(), 0755);
    fs::create_directory(others / "root");
    fs::create_directory(others / "nobody");
    ::chmod((others / "root").c_str(), 0700);
    ::chmod((others / "nobody").c_str(), 0700);
    ::chown((others / "nobody").c_str(), 65534, 65534);
    const RuntimeRow rows[] = {
        {"missing", [](const fs::path& root) { return root / "gone"; }, false},
        {"a file", [](const fs::path& root) { return root / "file"; }, false},
        {"another user's folder", nullptr, false},
        {"open to others", [](const fs::path& root) { return root / "open"; }, false},
        {"private", [](const fs::path& root) { return root / "private"; }, true},
    };
    // A test run by an ordinary user runs both halves as that user, and "/"
    // is another user's folder for it.
    const bool root_user = ::geteuid() == 0;
    auto another_users = [&](bool as_root) {
        if (!root_user) return fs::path("/");
        return others / (as_root ? "nobody" : "root");
    };
    for (bool as_root : {true, false}) {
        SCOPED_TRACE(as_root ? "as root" : "as nobody");
        scenario::Machine m;
        m.write(m.drive('c') / "WHERE.EXE", where_script, true);
        m.write(m.root() / "file", "not a folder");
        fs::create_directories(m.root() / "tmp");
        fs::create_directory(m.root() / "open");
        ::chmod((m.root() / "open").c_str(), 0777);
        fs::create_directory(m.root() / "private");
        ::chmod((m.root() / "private").c_str(), 0700);
        for (const RuntimeRow& row : rows) {
            SCOPED_TRACE(row.what);
            fs::path runtime = row.runtime ? row.runtime(m.root()) : another_users(as_root);
            int failed = as_root ? session_base_check(m, row, runtime)
                                 : testsupport::as_unprivileged(m.root(), [&] {
                                       return session_base_check(m, row, runtime);
                                   });
            EXPECT_EQ(failed, 0);
        }
    }
    fs::remove_all(others);
}

// Records nothing; the launch only has to happen.
constexpr char play_script[] = "#!/bin/sh\nexit 0\n";

// ROAMER installed in C:\ROAMER with a program C:\GAMES\PLAY.EXE, the way
// the user would have it after the install.
void installed_machine(scenario::Machine& m) {
    m.install_programs("ROAMER");
    m.write(m.drive('c') / "GAMES" / "PLAY.EXE", play_script, true);
    m.write(m.drive('c') / "ROAMER" / "brixolan.exe", play_script, true);
    m.keys("");
    scenario::Result install = m.run("ROAMERC.EXE", {}, m.drive('c') / "ROAMER");
    ASSERT_EQ(install.exit_code, 0) << install.err;
}

// C:\ lists GAMES first; GAMES lists ".", "..", play.exe. Launch play.exe,
// get past the restart batch's pause, and quit ROAMER when it is back.
constexpr char launch_cycle[] = "Enter Down Down Enter Space Esc y";

// A folder in the runtime directory as another session would leave it,
// with its lock file.
fs::path planted_session(const fs::path& run, const std::string& name) {
    fs::path folder = run / name;
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    std::ofstream(folder / "state") << "roamer-session 1\n";
    std::ofstream(folder / "lock");
    return folder;
}

std::set<std::string> entries_of(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_directory() && entry.path().filename().string().starts_with("roamer-session"))
            names.insert(entry.path().filename().string());
    return names;
}

// Sessions killed with SIGKILL at a random point of the launch cycle, over
// and over: each time the next start works, the launcher and the settings
// are whole, the dead session's folder is gone, and the folders of a live
// session, of another user and of no session are as they were.
TEST(KilledSessions, TheNextStartWorksAndOnlyDeadSessionsGo) {
    scenario::Machine m;
    installed_machine(m);
    fs::path run = m.root() / "run", c = m.drive('c');
    fs::create_directories(run);
    ::chmod(run.c_str(), 0700);
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", run.string());

    fs::path live = planted_session(run, "roamer-session-live01");
    int live_lock = ::open((live / "lock").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live_lock, LOCK_SH), 0);
    fs::path other_user = planted_session(run, "roamer-session-other1");
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(other_user.c_str(), 65534, 65534), 0);
    else
        ::chmod(other_user.c_str(), 0750); // not a private folder of this user
    fs::path misnamed = planted_session(run, "roamer-session-x");
    const std::set<std::string> planted = entries_of(run);
    const std::string installed_launcher = m.read(c / "roamer.bat");

    // One whole cycle, to know how long the kills may wait.
    m.keys(launch_cycle);
    auto began = std::chrono::steady_clock::now();
    scenario::Result whole = m.run("COMMAND.COM", {"/C", "ROAMER"});
    auto cycle = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    ASSERT_EQ(whole.exit_code, 0) << whole.err;

    std::mt19937 random(20240612);
    std::uniform_int_distribution<long> delay(0, cycle.count());
    int killed_in_session = 0; // kills that left a session folder behind
    for (int round = 0; round < 20; ++round) {
        std::chrono::milliseconds after(delay(random));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " +
                     std::to_string(after.count()) + " ms");
        m.keys(launch_cycle);
        m.run_killed_after(after, "COMMAND.COM", {"/C", "ROAMER"});
        if (entries_of(run).size() > planted.size()) ++killed_in_session;

        fs::remove(m.root() / "snaps" / "next.png");
        m.keys("snap next.png Esc y");
        scenario::Result next = m.run("COMMAND.COM", {"/C", "ROAMER"});
        EXPECT_EQ(next.exit_code, 0) << next.err;
        EXPECT_TRUE(fs::exists(m.root() / "snaps" / "next.png"));
        std::string cfg = m.read(c / "roamer.cfg");
        EXPECT_TRUE(cfg.size() == 18 && cfg.ends_with("C:\\ROAMER")) << cfg;
        EXPECT_EQ(m.read(c / "roamer.bat"), installed_launcher);
        EXPECT_EQ(entries_of(run), planted);
        EXPECT_TRUE(fs::exists(live / "lock") && fs::exists(other_user / "lock") &&
                    fs::exists(misnamed / "lock"));
        if (HasFailure()) break;
    }
    ::close(live_lock);
    // Enough of the kills came while a session ran for the loop to show
    // anything (the seed fixes which).
    EXPECT_GE(killed_in_session, 5) << killed_in_session;
}

// A fixed drive's folder removed while a session runs: the rest of the
// session goes on (the restart batch's "roamer" line starts ROAMER again),
// and only a new session stops on it.
TEST(VanishedDrive, TheSessionGoesOnAndOnlyANewOneStops) {
    scenario::Machine m;
    fs::path d = m.map_drive('D');
    installed_machine(m);
    m.write(m.drive('c') / "GAMES" / "PLAY.EXE", "#!/bin/sh\nrm -rf '" + d.string() + "'\n", true);
    m.keys("Enter Down Down Enter Space snap back.png Esc y");
    scenario::Result r = m.run("COMMAND.COM", {"/C", "ROAMER"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(fs::exists(d));
    EXPECT_FALSE(contains(r.err, "missing")) << r.err;
    EXPECT_EQ(text_at(m.snap("back.png"), 320 - 4 * 8, 8, "C:\\GAMES", 10, 8), "");
    // Line 1 [drives], line 2 C:, line 3 D:.
    m.keys("snap new.png");
    r = start(m);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, (m.root() / "machine.ini").string() +
                         ":3: the folder of drive D: is missing: " + d.string() + "\n");
}

// Something other than a file where a spare goes: the save that needs it
// neither hangs nor writes through it, leaves the file it would replace as
// it was, says so, and ROAMER goes on.
TEST(PlantedSpares, TheSaveSaysSoAndTheFileStays) {
    struct Row {
        const char* what;
        const char* spare;
        bool fifo; // else a directory
        const char* start_in;
        std::string keys;
        const char* kept; // the file the spare would have replaced
    } rows[] = {
        // F5 changes the text colour that the quit would save.
        {"FIFO for the settings", "roamercf.$$$", true, "", "F5 Esc y", "roamer.cfg"},
        {"directory for the settings", "roamercf.$$$", false, "", "F5 Esc y", "roamer.cfg"},
        // The quit writes the -DOBRIXOLAN form over the -NOBRIXOLAN one.
        {"FIFO for the launcher", "roamer.$$$", true, "", "Esc y", "roamer.bat"},
        {"directory for the launcher", "roamer.$$$", false, "", "Esc y", "roamer.bat"},
        // play.exe is slot 2 of GAMES; the browser is back after Enter.
        {"FIFO for the restart batch", "rmrstart.$$$", true, "GAMES",
         "Down Down Enter snap back.png Esc y", "rmrstart.bat"},
        {"directory for the restart batch", "rmrstart.$$$", false, "GAMES",
         "Down Down Enter snap back.png Esc y", "rmrstart.bat"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scenario::Machine m;
        ready_machine(m);
        fs::path c = m.drive('c');
        m.write(c / "GAMES" / "PLAY.EXE", play_script, true);
        m.write(c / "roamer.bat", "@echo off\r\nif exist c:\\rmrstart.bat del c:\\rmrstart.bat\r\n"
                                  "C:\\ROAMER\\ROAMERC -NOBATCH -NOBRIXOLAN\r\n"
                                  "if exist c:\\rmrstart.bat c:\\rmrstart\r\n");
        fs::path spare = c / row.spare;
        if (row.fifo)
            ASSERT_EQ(::mkfifo(spare.c_str(), 0600), 0);
        else
            fs::create_directories(spare / "inner");
        std::optional<std::string> before;
        if (fs::exists(c / row.kept)) before = m.read(c / row.kept);
        m.keys(row.keys);
        scenario::Result r = start(m, c / row.start_in);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(contains(r.err, std::string("c:\\") + row.kept +
                                        " was not saved: the spare c:\\" + row.spare +
                                        " could not be made\n"))
            << r.err;
        if (before)
            EXPECT_EQ(m.read(c / row.kept), *before);
        else
            EXPECT_FALSE(fs::exists(c / row.kept));
        auto kind = fs::symlink_status(spare).type();
        EXPECT_EQ(kind, row.fifo ? fs::file_type::fifo : fs::file_type::directory);
        if (row.keys.find("back.png") != std::string::npos) {
            EXPECT_EQ(text_at(m.snap("back.png"), 320 - 4 * 8, 8, "C:\\GAMES", 10, 8), "");
        }
    }
}

} // namespace

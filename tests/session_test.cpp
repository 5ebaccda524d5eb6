// The session: the state file's text, one state across processes, the
// private directory's checks, the one-session lock and the start place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/base/fault.h"
#include "platform/dos/start_place.h"
#include "platform/dos_calls.h"
#include "platform/link/keyboard.h"
#include "platform/session/guest_group.h"
#include "platform/session/machine.h"
#include "platform/session/session.h"
#include "platform/session/session_file.h"
#include "platform/start/session_open.h"

namespace {

namespace fs = std::filesystem;
using machine::State;

State awkward_state() {
    State state;
    state.current_drive = 3;
    state.cwd[2] = "GAMES\\OLD";
    state.cwd[3] = "A B\\%41\\X";
    state.not_ready[0] = true;
    state.not_ready[25] = true;
    state.script_pos = 41;
    state.last_done_ms = 123456789012;
    state.script_ended = true;
    state.clock_ms = -5;
    state.text_row = 24;
    state.window_placed = true;
    state.window_x = -20;
    state.window_y = 300;
    state.window_fullscreen = true;
    state.environment = {"PATH=C:\\;C:\\ROAMER",
                         "LINES=one\ntwo\r\n",
                         "PCT=100%25%",
                         std::string("BYTES=\x01\x1b\x7f\xff", 10),
                         "EMPTY=",
                         "EQ=a=b"};
    return state;
}

void expect_same(const State& a, const State& b) {
    EXPECT_EQ(a.current_drive, b.current_drive);
    for (int drive = 0; drive < 26; ++drive) {
        EXPECT_EQ(a.cwd[drive], b.cwd[drive]) << drive;
        EXPECT_EQ(a.not_ready[drive], b.not_ready[drive]) << drive;
    }
    EXPECT_EQ(a.script_pos, b.script_pos);
    EXPECT_EQ(a.last_done_ms, b.last_done_ms);
    EXPECT_EQ(a.script_ended, b.script_ended);
    EXPECT_EQ(a.clock_ms, b.clock_ms);
    EXPECT_EQ(a.text_row, b.text_row);
    EXPECT_EQ(a.window_placed, b.window_placed);
    EXPECT_EQ(a.window_x, b.window_x);
    EXPECT_EQ(a.window_y, b.window_y);
    EXPECT_EQ(a.window_fullscreen, b.window_fullscreen);
    EXPECT_EQ(a.environment, b.environment);
}

TEST(SessionFile, EveryFieldSurvivesTheRoundTrip) {
    State written = awkward_state();
    std::string text = machine::state_text(written);
    State read;
    ASSERT_TRUE(machine::parse_state_text(text, read));
    expect_same(written, read);
    // One line per field: a value's line end never splits a line.
    EXPECT_EQ(text.find("one\ntwo"), std::string::npos);
}

TEST(SessionFile, DefaultStateRoundTrips) {
    State read = awkward_state();
    ASSERT_TRUE(machine::parse_state_text(machine::state_text(State()), read));
    expect_same(State(), read);
}

TEST(SessionFile, DamagedTextIsRefusedAndLeavesTheStateAlone) {
    std::string good = machine::state_text(awkward_state());
    const std::string damaged[] = {
        "",                                  // empty file
        "something else\n",                  // not a state file
        good.substr(0, good.size() - 1),     // cut short: last line unfinished
        good + "unknown_field 1\n",          // a field this machine does not know
        "roamer-session 1\ndrive 26\n",      // no such drive
        "roamer-session 1\ncaps_lock yes\n", // flags are 0 or 1
        "roamer-session 1\ntypeahead 1 x\n", // keys are numbers
    };
    for (const std::string& text : damaged) {
        State out;
        out.text_row = 9;
        EXPECT_FALSE(machine::parse_state_text(text, out)) << text;
        EXPECT_EQ(out.text_row, 9);
    }
}

TEST(SessionFile, EscapesOnlyWhatALineCannotHold) {
    EXPECT_EQ(machine::escape_value("a b\\c"), "a b\\c");
    EXPECT_EQ(machine::escape_value("%\n\x7f"), "%25%0A%7F");
    EXPECT_EQ(machine::unescape_value("%25%0a"), "%\n");
    // A '%' without two hex digits after it is taken as it is.
    EXPECT_EQ(machine::unescape_value("50%"), "50%");
    EXPECT_EQ(machine::unescape_value("%zz%4"), "%zz%4");
}

// A machine with drive C: in a temporary folder and the session's runtime
// directory (session folders and the lock) in another.
class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_config = machine::config;
        saved_state = machine::state;
        std::string pattern = (fs::temp_directory_path() / "roamer-session-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "c" / "games");
        fs::create_directories(root / "run");
        ::chmod((root / "run").c_str(), 0700);
        machine::config = machine::Config{};
        machine::config.drives[2] = {true, false, (root / "c").string()};
        machine::config.environment = {"COMSPEC=C:\\COMMAND.COM"};
        saved_runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        ::unsetenv("ROAMER_SESSION");
    }
    void TearDown() override {
        start::session_close();
        ::unsetenv("ROAMER_SESSION");
        if (saved_runtime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(root, ignored);
        machine::config = saved_config;
        machine::state = saved_state;
    }
    // Runs body in a child process; its exit code.
    template <typename Body> int in_child(Body body) {
        pid_t child = fork();
        if (child == 0) {
            body();
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root;
    std::string saved_runtime;
    machine::Config saved_config;
    State saved_state;
};

TEST_F(Session, NewSessionMakesAPrivateDirectoryAndRemovesItAtTheEnd) {
    machine::state.environment.clear();
    start::session_open();
    std::string dir = machine::session_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(fs::path(dir).parent_path(), root / "run");
    struct stat info;
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_NE(std::getenv("ROAMER_SESSION"), nullptr);
    EXPECT_EQ(std::string(std::getenv("ROAMER_SESSION")), dir);
    // A new session starts with the machine file's environment.
    EXPECT_EQ(machine::state.environment, machine::config.environment);
    start::session_close();
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(std::getenv("ROAMER_SESSION"), nullptr);
}

TEST_F(Session, AChildsChangesReachTheParentButNotItsEnvironment) {
    start::session_open();
    machine::state.environment.push_back("MINE=parent");
    machine::session_save();
    keyboard::push('x'); // typed ahead before the child starts: its flush drops it for all
    int code = in_child([] {
        machine::state = State(); // nothing of the parent's memory: all from the file
        start::session_open();
        bool inherited = machine::state.environment.back() == "MINE=parent";
        machine::state.cwd[2] = "GAMES";
        keyboard::set_caps_lock(true);
        dos::bdos(0x0C, 0, 0);
        keyboard::push(0x1C0D); // typed while the child ends: the parent reads it
        machine::state.environment.push_back("CHILD=set");
        start::session_close();
        std::_Exit(inherited ? 0 : 1);
    });
    ASSERT_EQ(code, 0) << "the child did not start with the parent's environment";
    // The joining child must not remove the session.
    ASSERT_TRUE(fs::exists(machine::session_dir()));
    std::vector<std::string> own = machine::state.environment;
    machine::session_reload();
    EXPECT_EQ(machine::state.cwd[2], "GAMES");
    EXPECT_TRUE(keyboard::caps_lock());
    EXPECT_EQ(keyboard::take(), std::optional<machine::BiosKey>(0x1C0D));
    EXPECT_EQ(machine::state.environment, own);
}

TEST_F(Session, MissingOrForeignDirectoryMeansANewSession) {
    fs::path loose = root / "loose";
    fs::create_directories(loose);
    ::chmod(loose.c_str(), 0755); // others may read it: not private
    std::ofstream(loose / "state") << machine::state_text(State());
    fs::path no_state = root / "nostate";
    fs::create_directories(no_state);
    ::chmod(no_state.c_str(), 0700);
    for (const fs::path& named : {root / "missing", loose, no_state}) {
        ::setenv("ROAMER_SESSION", named.c_str(), 1);
        start::session_open();
        EXPECT_NE(machine::session_dir(), named.string());
        EXPECT_EQ(fs::path(machine::session_dir()).parent_path(), root / "run");
        start::session_close();
    }
}

TEST_F(Session, ASecondSessionOfTheMachineIsRefused) {
    start::session_open();
    int code = in_child([] {
        ::unsetenv("ROAMER_SESSION");
        fault::stop_at_fault(start::session_open);
    });
    EXPECT_EQ(code, 2);
    // Once the first session has ended, another may begin.
    start::session_close();
    code = in_child([] {
        start::session_open();
        start::session_close();
    });
    EXPECT_EQ(code, 0);
}

// Another machine of the same user starts while this session runs: its sweep
// of dead sessions meets this one's folder, cannot take its lock, and so
// leaves it.
TEST_F(Session, ASecondProcessCannotTakeARunningSessionsLock) {
    start::session_open();
    fs::path running = machine::session_dir();
    int code = in_child([&] {
        ::unsetenv("ROAMER_SESSION");
        int probe = ::open((running / "lock").c_str(), O_RDONLY);
        if (probe < 0 || ::flock(probe, LOCK_EX | LOCK_NB) == 0) std::_Exit(3);
        fs::create_directories(root / "other-c");
        machine::config.drives[2] = {true, false, (root / "other-c").string()};
        fault::stop_at_fault(start::session_open);
        bool own_folder = machine::session_dir() != running.string();
        start::session_close();
        std::_Exit(own_folder ? 0 : 4);
    });
    EXPECT_EQ(code, 0) << "3: the lock was free to take; 4: the other machine joined this one";
    EXPECT_TRUE(fs::exists(running / "lock")) << "the other machine's sweep removed it";
    EXPECT_TRUE(fs::exists(running / "state"));
}

TEST_F(Session, ExitSavesFlushesAndRemovesTheSession) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string dir_seen = (root / "dir-name").string();
    int code = in_child([&] {
        dup2(ends[1], 1);
        start::session_open();
        std::ofstream(dir_seen) << machine::session_dir();
        std::printf("unflushed"); // still in stdio's buffer
        dos::exit(5);
    });
    ::close(ends[1]);
    char text[32] = {};
    ssize_t got = ::read(ends[0], text, sizeof text - 1);
    ::close(ends[0]);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0), "unflushed");
    std::ifstream seen(dir_seen);
    std::string dir;
    seen >> dir;
    ASSERT_FALSE(dir.empty());
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Session, WithoutASessionTheStartPlaceFollowsTheHostDirectory) {
    fs::create_directories(root / "d" / "deep");
    fs::create_directories(root / "c" / "sub" / "inner");
    // Components of 7 characters: 8 of them make 8 * 7 + 7 = 63 characters
    // (the most DOS allows), 9 make 71.
    std::string host = (root / "c").string(), longest_dir, too_deep;
    for (int level = 0; level < 9; ++level) {
        host += "/level0" + std::to_string(level);
        if (level == 7) longest_dir = host;
    }
    too_deep = host;
    fs::create_directories(too_deep);
    std::string longest_dos = "LEVEL00";
    for (int level = 1; level < 8; ++level) longest_dos += "\\LEVEL0" + std::to_string(level);
    ASSERT_EQ(longest_dos.size(), 63u);
    machine::config.drives[3] = {true, false, (root / "d").string()};
    machine::config.drives[4] = {true, false, (root / "c" / "sub").string()}; // E: inside C:
    machine::config.drives[5] = {true, false, (root / "d").string()};         // F: same as D:
    struct Case {
        fs::path cwd;
        int drive;
        std::string dir;
    } cases[] = {
        {root / "c", 2, ""},
        {root / "c" / "games", 2, "GAMES"},
        {root / "c" / "sub" / "inner", 4, "INNER"}, // the longest match wins
        {root / "d", 3, ""},                        // D: before F:
        {root / "d" / "deep", 3, "DEEP"},
        {root / "elsewhere", 2, ""},
        {longest_dir, 2, longest_dos},
        {too_deep, 2, ""}, // deeper than DOS allows: the root
    };
    for (const Case& c : cases) {
        start_place::Place place = start_place::find(machine::config, c.cwd.string());
        EXPECT_EQ(place.drive, c.drive) << c.cwd;
        EXPECT_EQ(place.dir, c.dir) << c.cwd;
    }
}

} // namespace

namespace {

// The session fixture without a runtime directory: the machine lock goes to
// the state directory below HOME, else to root/tmp.
class LockFolder : public Session {
  protected:
    void SetUp() override {
        Session::SetUp();
        ::unsetenv("XDG_RUNTIME_DIR");
        for (const char* name : {"HOME", "TMPDIR", "XDG_STATE_HOME"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::unsetenv("XDG_STATE_HOME");
        fs::create_directories(root / "tmp");
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    void TearDown() override {
        Session::TearDown();
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    fs::path temp_lock_folder(const std::string& suffix = "") const {
        return root / "tmp" / ("roamer-" + std::to_string(::geteuid()) + suffix);
    }
    // The one lock file in folder, or "" when there is none.
    static std::string lock_in(const fs::path& folder) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".lock") return entry.path().string();
        return "";
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(LockFolder, AHomeThatCannotBeMadeSendsTheLockToTheTemporaryDirectory) {
    std::ofstream(root / "a-file") << "not a folder";
    for (const fs::path& home : {fs::path("/nonexistent"), root / "a-file"}) {
        SCOPED_TRACE(home);
        ::setenv("HOME", home.c_str(), 1);
        EXPECT_EQ(in_child([] {
                      start::session_open();
                      start::session_close();
                  }),
                  0);
        EXPECT_NE(lock_in(temp_lock_folder()), "");
        EXPECT_FALSE(fs::exists("/nonexistent"));
    }
}

// A folder of the lock's name that others may write, or that is another
// user's, is never used: the lock goes to a private one beside it, and a
// lock held in the foreign folder refuses nothing.
TEST_F(LockFolder, AForeignLockFolderIsPassedOver) {
    ::setenv("HOME", "/nonexistent", 1);
    fs::path foreign = temp_lock_folder();
    fs::create_directories(foreign);
    ::chmod(foreign.c_str(), 0777);
    ASSERT_EQ(in_child([] {
                  start::session_open();
                  start::session_close();
              }),
              0);
    std::string lock = lock_in(temp_lock_folder("-1"));
    ASSERT_NE(lock, "");
    EXPECT_EQ(lock_in(foreign), "");
    // Someone else holds a lock of that name in the foreign folder.
    fs::path planted = foreign / fs::path(lock).filename();
    int held = ::open(planted.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    if (::geteuid() == 0) ::chown(foreign.c_str(), 65534, 65534);
    EXPECT_EQ(in_child([] {
                  start::session_open();
                  start::session_close();
              }),
              0);
    ::close(held);
}

// A session folder made in dir by hand, as a session killed long ago left it.
fs::path session_folder(const fs::path& dir, const std::string& name, bool with_lock) {
    fs::path folder = dir / name;
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    std::ofstream(folder / "state") << machine::state_text(State());
    if (with_lock) std::ofstream(folder / "lock");
    return folder;
}

TEST_F(Session, ANewSessionRemovesOnlyTheDeadSessionsOfItsUser) {
    fs::path run = root / "run";
    fs::path dead = session_folder(run, "roamer-session-dead01", true);
    fs::path live = session_folder(run, "roamer-session-live01", true);
    fs::path unlocked = session_folder(run, "roamer-session-nolock", false);
    fs::path loose = session_folder(run, "roamer-session-loose1", true);
    ::chmod(loose.c_str(), 0755);
    fs::path other_name = session_folder(run, "roamer-sessions-dead", true);
    fs::path elsewhere = session_folder(root, "roamer-session-linked", true);
    fs::create_directory_symlink(elsewhere, run / "roamer-session-link01");
    int live_lock = ::open((live / "lock").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live_lock, LOCK_SH), 0);
    std::vector<fs::path> kept = {live, loose, other_name, elsewhere / "lock"};
    if (::geteuid() == 0) {
        fs::path foreign = session_folder(run, "roamer-session-other1", true);
        ::chown(foreign.c_str(), 65534, 65534);
        kept.push_back(foreign);
    }
    start::session_open();
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(unlocked)) << "its first process died before it made its lock";
    for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_symlink(run / "roamer-session-link01"));
    // The new session's own lock is held for as long as it runs.
    fs::path own_lock = fs::path(machine::session_dir()) / "lock";
    int probe = ::open(own_lock.c_str(), O_RDONLY);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    start::session_close();
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0) << "released at the end";
    ::close(probe);
    ::close(live_lock);
}

// A process that joins holds the lock too: a session whose first process was
// killed stays while a joined one runs, and goes with the next start after.
TEST_F(Session, AJoinedProcessKeepsAKilledSessionAlive) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    auto waiting_child = [&ends](bool join) {
        pid_t pid = fork();
        if (pid == 0) {
            start::session_open();
            std::string dir = machine::session_dir() + "\n";
            if (!join) (void)!::write(ends[1], dir.data(), dir.size());
            if (join) (void)!::write(ends[1], "j", 1);
            ::pause();
        }
        return pid;
    };
    pid_t first = waiting_child(false);
    char text[256] = {};
    ssize_t got = ::read(ends[0], text, sizeof text - 1);
    ASSERT_GT(got, 1);
    std::string dir(text, static_cast<std::size_t>(got - 1));
    ::setenv("ROAMER_SESSION", dir.c_str(), 1);
    pid_t joined = waiting_child(true);
    ASSERT_EQ(::read(ends[0], text, 1), 1);
    ::unsetenv("ROAMER_SESSION");
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    start::session_open();
    EXPECT_TRUE(fs::exists(dir)) << "a joined process still runs in it";
    start::session_close();
    ::kill(joined, SIGKILL);
    ::waitpid(joined, nullptr, 0);
    start::session_open();
    EXPECT_FALSE(fs::exists(dir));
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace

namespace {

// A process group of its own, as DOSBox's is: a sleep that leads it.
pid_t start_group() {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    return pid;
}

bool ended_within_a_second(pid_t pid) {
    for (int tries = 0; tries < 100; ++tries) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
        ::usleep(10000);
    }
    return false;
}

// The session's end kills the DOSBox group it noted, but only while its
// leader is the very process started then: a record whose start time is
// not the running process's (an id used again) kills nothing.
TEST(GuestGroup, TheNotedGroupEndsWithTheSessionOnlyWhileItIsTheSameProcess) {
    std::string pattern = (std::filesystem::temp_directory_path() / "roamer-group-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    pid_t group = start_group();
    ASSERT_GT(machine::process_start_time(group), 0u);
    std::ofstream(pattern + "/dosbox.group") << group << " 1\n";
    machine::end_guest_group(pattern);
    EXPECT_FALSE(ended_within_a_second(group)) << "a record of another process killed it";
    machine::note_guest_group(pattern, group);
    machine::end_guest_group(pattern);
    EXPECT_TRUE(ended_within_a_second(group));
    EXPECT_FALSE(std::filesystem::exists(pattern + "/dosbox.group"));
    ::kill(group, SIGKILL);
    ::waitpid(group, nullptr, WNOHANG);
    std::filesystem::remove_all(pattern);
}

// A leader that has gone may leave processes in its group (a dosbox script
// that ran the real one without exec, killed alone): those that started
// after it are still the run's and are killed.
TEST(GuestGroup, WithItsLeaderGoneTheGroupsOtherProcessesStillEnd) {
    std::string pattern = (std::filesystem::temp_directory_path() / "roamer-group-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The member comes back to this process when its leader ends.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int told[2], go[2]; // the member's id to this process; the leader's leave to end
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t leader = ::fork();
    if (leader == 0) {
        ::setpgid(0, 0);
        pid_t member = ::fork();
        if (member == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        (void)!::write(told[1], &member, sizeof member);
        char leave = 0;
        (void)!::read(go[0], &leave, 1); // until the group is noted
        ::_exit(0);
    }
    ::setpgid(leader, leader);
    pid_t member = -1;
    ASSERT_EQ(::read(told[0], &member, sizeof member), static_cast<ssize_t>(sizeof member));
    machine::note_guest_group(pattern, leader);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_EQ(::waitpid(leader, nullptr, 0), leader);
    EXPECT_FALSE(ended_within_a_second(member)) << "the member went with its leader";
    machine::end_guest_group(pattern);
    EXPECT_TRUE(ended_within_a_second(member));
    ::kill(member, SIGKILL);
    ::waitpid(member, nullptr, WNOHANG);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    for (int fd : {told[0], told[1], go[0], go[1]}) ::close(fd);
    std::filesystem::remove_all(pattern);
}

// A kept DOSBox's stop and continue go to its owner's children: each of
// them is listed, and a process that has ended is not.
TEST(GuestGroup, AProcessesChildrenAreItsOwn) {
    pid_t first = start_group(), second = start_group();
    std::vector<pid_t> children = machine::children_of(::getpid());
    EXPECT_NE(std::find(children.begin(), children.end(), first), children.end());
    EXPECT_NE(std::find(children.begin(), children.end(), second), children.end());
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    children = machine::children_of(::getpid());
    EXPECT_EQ(std::find(children.begin(), children.end(), first), children.end());
    EXPECT_TRUE(machine::children_of(second).empty());
    ::kill(second, SIGKILL);
    ::waitpid(second, nullptr, 0);
}

// The session's first process is noted with its start time: it is named
// while it runs, and a record of another start (an id used again) names none.
TEST(GuestGroup, TheSessionsFirstProcessIsNamedWhileItRuns) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "roamer-leader-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    EXPECT_EQ(machine::session_leader(pattern), -1);
    machine::note_session_leader(pattern);
    EXPECT_EQ(machine::session_leader(pattern), ::getpid());
    std::ofstream(pattern + "/leader") << ::getpid() << " 1\n";
    EXPECT_EQ(machine::session_leader(pattern), -1);
    std::filesystem::remove_all(pattern);
}

} // namespace

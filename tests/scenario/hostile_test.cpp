// Hostile and faulty inputs, run headless on the real program: odd files and
// names, folders deeper than DOS allows, damaged or unchangeable settings.
// Each case checks that the program goes on, or ends as it should, and what
// it shows or writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/scenario/browser_scenario.h"
#include "tests/support/write_faults.h"

namespace {

using namespace browser_scenario;

constexpr int text = 10, bar = 8; // the colours of ready_machine

// What the sanitizer build reports on standard error: an exit code of 1 from
// it must not pass for the program's own.
bool sanitizer_quiet(const scenario::Result& r) {
    return !contains(r.err, "Sanitizer") && !contains(r.err, "runtime error");
}

std::string repeat(const std::string& keys, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += keys + " ";
    return all;
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The title shows the current directory centred on x = 320 - 4n; a long one
// runs under the label at x = 551, so only the characters left of it are
// compared.
std::string title_says(const scenario::Snap& s, const std::string& dir) {
    int x = 320 - 4 * int(dir.size());
    std::size_t clear = std::size_t((551 - x) / 8);
    return text_at(s, x, 8, dir.substr(0, clear), text, bar);
}

// A point in the key script where the program waits for the test: "snap
// NAME-1.png snap NAME-2.png" writes into two FIFOs. The test's action runs
// when the first has been read whole and before the second is opened, so the
// program is past everything before the gate and has done nothing after it.
class Gate {
  public:
    Gate(scenario::Machine& m, const std::string& name, std::function<void()> action)
        : first_(m.root() / "snaps" / (name + "-1.png")),
          second_(m.root() / "snaps" / (name + "-2.png")) {
        fs::create_directories(first_.parent_path());
        ::mkfifo(first_.c_str(), 0600);
        ::mkfifo(second_.c_str(), 0600);
        worker_ = std::thread([this, action] {
            drain(first_);
            action();
            acted_ = true;
            drain(second_);
        });
    }
    // The keys that stand for the gate in the script.
    static std::string keys(const std::string& name) {
        return "snap " + name + "-1.png snap " + name + "-2.png ";
    }
    // After the run: a program that never reached the gate must not leave
    // the worker waiting for it.
    bool finish() {
        for (const fs::path& fifo : {first_, second_}) {
            int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        worker_.join();
        return acted_;
    }

  private:
    static void drain(const fs::path& fifo) {
        int fd = ::open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    fs::path first_, second_;
    std::thread worker_;
    bool acted_ = false;
};

struct Case {
    const char* what;
    std::function<void(scenario::Machine&)> setup;
    std::string start_in; // host folder under C:, relative ("\\" or "/" apart)
    std::string keys;
    int exit_code;
    std::function<void(scenario::Machine&, const scenario::Result&)> check;
    const char* gated_removal = nullptr; // host path under C: removed at the gate
};

// The one line of a start that stopped: no byte a terminal acts on.
void expect_one_escaped_line(const scenario::Result& r, const std::string& line) {
    EXPECT_EQ(r.err, line);
    for (char byte : {'\x1b', '\x07', '\0'})
        EXPECT_EQ(r.err.find(byte), std::string::npos) << int(byte);
}

// The machine file's fault on the line holding the text given (found in
// the file as written), with the fault given or the NUL one; and nothing
// shown, since nothing started.
std::function<void(scenario::Machine&, const scenario::Result&)>
machine_fault(std::string shown_line, const char* fault) {
    return [shown_line, fault](scenario::Machine& m, const scenario::Result& r) {
        std::string file = m.read(m.root() / "machine.ini");
        std::string start_of_line = shown_line.substr(0, shown_line.find('\\'));
        int line = 1 + count_of(file.substr(0, file.find(start_of_line)), "\n");
        std::string said = fault ? fault : "the line holds a NUL byte";
        expect_one_escaped_line(r, (m.root() / "machine.ini").string() + ":" +
                                       std::to_string(line) + ": " + said + "\n");
        EXPECT_FALSE(fs::exists(m.root() / "snaps" / "b.png"));
    };
}

fs::path c_of(scenario::Machine& m, const std::string& relative) {
    return m.drive('c') / relative;
}

// A DOS directory of the given length (without "C:\\"): as few components of
// up to 8 letters as it takes, the first ones a letter longer where it does
// not divide evenly.
std::string dos_dir_of_length(int length) {
    int count = (length + 1 + 8) / 9;
    int letters = length - (count - 1);
    std::string dir;
    for (int i = 0; i < count; ++i) {
        int size = letters / count + (i < letters % count ? 1 : 0);
        dir += (i ? "\\" : "") + std::string(std::size_t(size), char('A' + i));
    }
    return dir;
}

fs::path host_of(scenario::Machine& m, const std::string& dos_dir) {
    std::string host = dos_dir;
    for (char& ch : host)
        if (ch == '\\') ch = '/';
    return m.drive('c') / host;
}

// Slot 3 of a subdirectory is its first entry after "." and "..".
constexpr char enter_slot_3[] = "Down Down Enter ";

std::vector<Case> cases() {
    return {
        {"sparse 1 GB text file",
         [](scenario::Machine& m) {
             ready_machine(m);
             fs::path big = m.write(c_of(m, "DOCS/big.txt"), numbered_lines(800));
             fs::resize_file(big, 1ull << 30);
         },
         "DOCS", std::string(enter_slot_3) + repeat("PgDn", 27) + "snap v.png", key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             // Only slots 0 to 700 were read: the last screen starts at 675.
             scenario::Snap s = m.snap("v.png");
             EXPECT_EQ(text_at(s, 10, viewer_row_y(0), "line 676", text, 0), "");
             EXPECT_EQ(text_at(s, 10, viewer_row_y(25), "line 701", text, 0), "");
             EXPECT_TRUE(filled(s, 5, viewer_row_y(26), 634, viewer_row_y(26) + 7, 0));
         }},
        {"NUL and byte 26",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.write(c_of(m, "DOCS/odd.txt"), std::string("one\r\ntw\0o\r\n\0\0\0\r\nfour\x1A"
                                                          "five\r\n",
                                                          25));
         },
         "DOCS", std::string(enter_slot_3) + "snap v.png Esc snap b.png", key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             // A line is as long as its text before a NUL, and loses its last
             // character like any other ("tw" shows "t"); a line that starts
             // with NUL is empty. Byte 26 ends the file, which leaves "four"
             // as a last line without a line end.
             scenario::Snap s = m.snap("v.png");
             EXPECT_EQ(text_at(s, 10, viewer_row_y(0), "one", text, 0), "");
             EXPECT_EQ(text_at(s, 10, viewer_row_y(1), "t", text, 0), "");
             EXPECT_TRUE(filled(s, 10 + 8, viewer_row_y(1), 634, viewer_row_y(1) + 7, 0));
             EXPECT_TRUE(filled(s, 5, viewer_row_y(2), 634, viewer_row_y(2) + 7, 0));
             EXPECT_EQ(text_at(s, 10, viewer_row_y(3), "fou", text, 0), "");
             EXPECT_TRUE(filled(s, 5, viewer_row_y(4), 634, 330, 0));
             EXPECT_EQ(text_at(m.snap("b.png"), cell_x(2), cell_y(2), "odd.txt", bar, 0), "");
         }},
        {"one line of 1 MB",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.write(c_of(m, "DOCS/wide.txt"), std::string(1 << 20, 'w') + "\r\nend\r\n");
         },
         "DOCS", std::string(enter_slot_3) + repeat("PgDn", 26) + "snap v.png", key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             // 701 reads of 79 characters, 78 of each shown, reach nowhere
             // near the line's end.
             scenario::Snap s = m.snap("v.png");
             EXPECT_EQ(text_at(s, 10, viewer_row_y(25), std::string(78, 'w'), text, 0), "");
         }},
        {"FIFO named like a text file",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.write(c_of(m, "DOCS/a.txt"), "a\r\n");
             ::mkfifo(c_of(m, "DOCS/pipe.txt").c_str(), 0600);
             ::mkfifo(c_of(m, "DOCS/PIPEDIR").c_str(), 0600);
         },
         // Enter on slot 4, past the last entry, and on a.txt.
         "DOCS", "snap b.png Down Down Down Down Enter snap v.png", key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             scenario::Snap b = m.snap("b.png");
             EXPECT_EQ(text_at(b, cell_x(2), cell_y(2), "a.txt", bar, 0), "");
             EXPECT_TRUE(filled(b, cell_x(3), cell_y(3), cell_x(3) + 12 * 8, cell_y(3) + 7, 0));
             EXPECT_EQ(text_at(m.snap("v.png"), 298, 8, "A.TXT", text, bar), "");
         }},
        {"file removed between the listing and Enter",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.write(c_of(m, "DOCS/gone.txt"), "gone\r\n");
         },
         "DOCS", std::string("Down Down ") + Gate::keys("gate") + "Enter snap b.png",
         key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             // The viewer could not open it: the browser again, rebuilt.
             scenario::Snap b = m.snap("b.png");
             EXPECT_EQ(title_says(b, "C:\\DOCS"), "");
             EXPECT_EQ(text_at(b, cell_x(0), cell_y(0), ".", text, bar), "");
             EXPECT_TRUE(filled(b, cell_x(2), cell_y(2), cell_x(2) + 12 * 8, cell_y(2) + 7, 0));
             // The first screen and the rebuilt one; no viewer screen between.
             EXPECT_EQ(count_of(m.trace(), "setvisualpage"), 2);
         },
         "DOCS/gone.txt"},
        {"listed directory removed, then Enter on it",
         [](scenario::Machine& m) {
             ready_machine(m);
             fs::create_directories(c_of(m, "WORK/OLD"));
             m.write(c_of(m, "WORK/keep.txt"), "");
         },
         "WORK", std::string("Down Down ") + Gate::keys("gate") + "Enter snap b.png",
         key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             scenario::Snap b = m.snap("b.png");
             EXPECT_EQ(title_says(b, "C:\\WORK"), "");
             EXPECT_EQ(text_at(b, cell_x(2), cell_y(2), "keep.txt", bar, 0), "");
         },
         "WORK/OLD"},
        {"current directory removed while listed",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.write(c_of(m, "WORK/HERE/a.txt"), "");
             m.write(c_of(m, "WORK/b.txt"), "");
         },
         "WORK/HERE", Gate::keys("gate") + "r snap r.png Down Enter snap up.png", key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             // ".." still leads to the parent, which lists no HERE now.
             scenario::Snap up = m.snap("up.png");
             EXPECT_EQ(title_says(up, "C:\\WORK"), "");
             EXPECT_EQ(text_at(up, cell_x(2), cell_y(2), "b.txt", bar, 0), "");
         },
         "WORK/HERE"},
        {"host names of 255 bytes and of control characters",
         [](scenario::Machine& m) {
             ready_machine(m);
             // Aliases sort by their first valid characters: A31M~, BC~,
             // CD~, XXXX~ in slots 3 to 6.
             m.write(c_of(m, "NAMES/a\x01\x1b[31m.txt"), "file 3\r\n");
             m.write(c_of(m, "NAMES/b\tc.txt"), "file 4\r\n");
             m.write(c_of(m, "NAMES/c\nd.txt"), "file 5\r\n");
             m.write(c_of(m, "NAMES/" + std::string(251, 'x') + ".txt"), "file 6\r\n");
         },
         "NAMES",
         "snap b.png Down Down Enter snap v3.png Esc Down Down Down Enter snap v4.png Esc "
         "Down Down Down Down Enter snap v5.png Esc Down Down Down Down Down Enter snap v6.png",
         key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             scenario::Snap b = m.snap("b.png");
             const char* prefixes[] = {"a31m~", "bc~", "cd~", "xxxx~"};
             for (int k = 0; k < 4; ++k)
                 EXPECT_EQ(text_at(b, cell_x(k + 2), cell_y(k + 2), prefixes[k], bar, 0), "") << k;
             for (int slot = 3; slot <= 6; ++slot) {
                 scenario::Snap v = m.snap("v" + std::to_string(slot) + ".png");
                 EXPECT_EQ(text_at(v, 10, viewer_row_y(0), "file " + std::to_string(slot), text, 0),
                           "")
                     << slot;
             }
         }},
        {"symlink loop",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.write(c_of(m, "LOOP/a.txt"), "");
             fs::create_symlink("self", c_of(m, "LOOP/self"));
             fs::create_symlink("ping", c_of(m, "LOOP/pong.txt"));
             fs::create_symlink("pong.txt", c_of(m, "LOOP/ping"));
             fs::create_directory_symlink(".", c_of(m, "LOOP/UP"));
         },
         // UP is slot 3; 25 times into it stops at the 63-character limit:
         // "LOOP" and 19 times "\UP" make 4 + 3 * 19 = 61. So 19 times ".."
         // (slot 2) lead back to C:\LOOP exactly.
         "LOOP",
         "snap b.png " + repeat(enter_slot_3, 25) + repeat("Down Enter", 19) + "snap back.png",
         key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             scenario::Snap b = m.snap("b.png");
             EXPECT_EQ(text_at(b, cell_x(2), cell_y(2), "UP", bar, 0), "");
             EXPECT_EQ(text_at(b, cell_x(3), cell_y(3), "a.txt", bar, 0), "");
             EXPECT_TRUE(filled(b, cell_x(4), cell_y(4), cell_x(4) + 12 * 8, cell_y(4) + 7, 0));
             EXPECT_EQ(title_says(m.snap("back.png"), "C:\\LOOP"), "");
         }},
        {"host folder deeper than DOS allows",
         [](scenario::Machine& m) {
             ready_machine(m);
             fs::create_directories(host_of(m, dos_dir_of_length(63)) / "DEEPER");
         },
         dos_dir_of_length(63) + "/DEEPER", "snap b.png", key_script_ended,
         [](scenario::Machine& m, const scenario::Result&) {
             // Started in a folder DOS cannot name: the drive's root.
             EXPECT_EQ(title_says(m.snap("b.png"), "C:\\"), "");
         }},
        // A NUL would cut the value, and the terminal would act on ESC and
        // BEL: the start stops with one line that shows them as text.
        {"NUL inside the memory value",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.set("machine", std::string("memory = 6\0"
                                          "00000",
                                          16));
         },
         "", "snap b.png", 2, machine_fault("memory = 6\\x0000000", 0)},
        {"NUL inside a drive's folder",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.set("drives", "D = " + m.drive('c').string() + std::string("\0/elsewhere", 11));
         },
         "", "snap b.png", 2, machine_fault("D = ", 0)},
        {"NUL between two backends",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.set("video", std::string("backend = headless\0window", 25));
         },
         "", "snap b.png", 2, machine_fault("backend = headless\\x00window", 0)},
        {"escape bytes in a machine file's value",
         [](scenario::Machine& m) {
             ready_machine(m);
             m.set("video", "scale = \x1b]0;T\x07");
         },
         "", "snap b.png", 2,
         machine_fault("scale = \\x1b]0;T\\x07",
                       "\"\\x1b]0;T\\x07\" is not auto or a scale from 1 to 16")},
        {"a key script token that would retitle the terminal",
         [](scenario::Machine& m) { ready_machine(m); }, "", "snap b.png \x1b]0;T\x07", 2,
         [](scenario::Machine& m, const scenario::Result& r) {
             expect_one_escaped_line(r, (m.root() / "script.keys").string() +
                                            ":1: unknown key \\x1b]0;T\\x07\n");
         }},
        {"a NUL in the key script", [](scenario::Machine& m) { ready_machine(m); }, "",
         std::string("snap b.png a\0b", 14), 2,
         [](scenario::Machine& m, const scenario::Result& r) {
             expect_one_escaped_line(r, (m.root() / "script.keys").string() +
                                            ":1: unknown key a\\x00b\n");
         }},
    };
}

TEST(HostileInput, TableOfCases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        scenario::Machine m;
        c.setup(m);
        fs::path cwd = host_of(m, c.start_in);
        std::unique_ptr<Gate> gate;
        if (c.gated_removal)
            gate = std::make_unique<Gate>(m, "gate",
                                          [&m, &c] { fs::remove_all(c_of(m, c.gated_removal)); });
        m.keys(c.keys);
        scenario::Result r = start(m, cwd);
        if (gate) {
            EXPECT_TRUE(gate->finish());
        }
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        EXPECT_TRUE(sanitizer_quiet(r)) << r.err;
        if (c.check) c.check(m, r);
    }
}

// Enter from the parent into a directory whose full path is 59 or 60
// characters, or whose directory part is 63 (the most DOS allows): the title
// shows a full path of at most 59 characters ("C:\\" + 56) and keeps the one
// before for a longer one. Below the 63-character one no SUB can be entered.
TEST(HostileInput, DirectoriesAtTheLengthLimits) {
    struct Row {
        int dir_length;
        bool title_follows;
    } rows[] = {{56, true}, {57, false}, {63, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dir_length);
        scenario::Machine m;
        ready_machine(m);
        std::string dir = dos_dir_of_length(row.dir_length);
        ASSERT_EQ(dir.size(), std::size_t(row.dir_length));
        std::string parent = dir.substr(0, dir.rfind('\\'));
        fs::create_directories(host_of(m, dir) / "SUB");
        m.keys(std::string(enter_slot_3) + "snap in.png " + enter_slot_3 + "snap sub.png");
        scenario::Result r = start(m, host_of(m, parent));
        EXPECT_EQ(r.exit_code, key_script_ended) << r.err;
        scenario::Snap in = m.snap("in.png");
        EXPECT_EQ(title_says(in, "C:\\" + (row.title_follows ? dir : parent)), "");
        EXPECT_EQ(text_at(in, cell_x(2), cell_y(2), "SUB", bar, 0), "");
        // SUB makes the directory part 4 longer: entered below 60 only,
        // which then lists "." and ".." alone.
        scenario::Snap sub = m.snap("sub.png");
        bool entered = row.dir_length + 4 <= 63;
        EXPECT_EQ(filled(sub, cell_x(2), cell_y(2), cell_x(2) + 3 * 8, cell_y(2) + 7, 0), entered);
    }
}

// The home directory is the driver's folder: one of 127 characters, or one
// the file does not end (no line end, more than 127 bytes), names no folder
// that holds the driver, and the start ends with the graphics report.
TEST(HostileSettings, HomeDirectoriesOfTheLimitAndWithoutEnd) {
    const std::string long_home = "C:\\ROAMER\\" + std::string(127 - 10, 'L');
    struct Row {
        const char* what;
        std::string home_bytes;
    } rows[] = {{"127 characters", long_home}, {"no end", long_home + std::string(300, 'M')}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scenario::Machine m;
        m.install_programs("ROAMER");
        std::string bytes = settings_bytes(10, 8, 0, "*.*  ", 0, row.home_bytes);
        m.write(m.drive('c') / "roamer.cfg", bytes);
        m.keys("snap a.png");
        scenario::Result r = start(m, m.drive('c') / "ROAMER");
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_TRUE(sanitizer_quiet(r)) << r.err;
        EXPECT_TRUE(contains(r.out, "Device driver file not found")) << r.out;
        EXPECT_EQ(m.read(m.drive('c') / "roamer.cfg"), bytes);
    }
}

// Neither file can be changed: a first start, a colour key and a quit go on
// as usual and leave both as they were, with no spare beside them.
TEST(HostileSettings, UnchangeableSettingsAndLauncher) {
    scenario::Machine m;
    ready_machine(m);
    fs::path cfg = m.drive('c') / "roamer.cfg", bat = m.drive('c') / "roamer.bat";
    const std::string launcher = "@echo off\r\nif exist c:\\rmrstart.bat del c:\\rmrstart.bat\r\n"
                                 "C:\\ROAMER\\ROAMERC -NOBATCH -DOBRIXOLAN\r\n"
                                 "if exist c:\\rmrstart.bat c:\\rmrstart\r\n";
    m.write(bat, launcher);
    const std::string settings = m.read(cfg);
    write_faults::Immutable frozen_cfg(cfg), frozen_bat(bat);
    if (!frozen_cfg.held() || !frozen_bat.held()) GTEST_SKIP() << "no immutable flag here";
    m.keys("F5 snap a.png Esc y");
    scenario::Result r = m.run("ROAMERC.EXE", {"-NOBATCH", "-DOBRIXOLAN"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, " Thanks for using ROAMER!")) << r.out;
    EXPECT_EQ(text_at(m.snap("a.png"), 11, 8, "ROAMER", 11, bar), "");
    EXPECT_EQ(m.read(cfg), settings);
    EXPECT_EQ(m.read(bat), launcher);
    for (const char* spare : {"roamercf.$$$", "roamer.$$$"})
        EXPECT_FALSE(fs::exists(m.drive('c') / spare)) << spare;
}

// A damaged settings file of every length from 0 to 200 bytes: a start
// either shows the browser or ends with its graphics report, and a quit
// rewrites only the head, every byte behind it as it was.
class DamagedSettings : public ::testing::TestWithParam<int> {};

// Colours 255, 26, 10; a filter holding a line end and byte 26; hidden 254;
// then a home directory whose line ends, and junk after it.
std::string damaged_bytes(int length) {
    std::string bytes("\xFF\x1A\x0A*\n.\x1A\0\xFE", 9);
    bytes += "C:\\ROAMER\r\n";
    for (int i = 0; bytes.size() < 200; ++i) bytes += char((i * 37 + 11) & 0xFF);
    return bytes.substr(0, std::size_t(length));
}

TEST_P(DamagedSettings, StartAndQuitKeepEveryOtherByte) {
    int length = GetParam();
    scenario::Machine m;
    m.install_programs("ROAMER");
    fs::path cfg = m.drive('c') / "roamer.cfg";
    const std::string bytes = damaged_bytes(length);
    m.write(cfg, bytes);
    m.keys("Esc y");
    scenario::Result r = start(m, m.drive('c') / "ROAMER");
    // No home directory (9 bytes or fewer), or "C:" (11 bytes): the driver
    // comes from the current directory, C:\ROAMER. Any other cut of
    // "C:\ROAMER" (10 to 17 bytes) names no folder that holds it.
    bool browses = length <= 9 || length == 11 || length >= 18;
    ASSERT_TRUE(sanitizer_quiet(r)) << r.err;
    ASSERT_EQ(r.exit_code, browses ? 0 : 1) << r.out << r.err;
    std::string after = m.read(cfg);
    if (!browses) {
        EXPECT_EQ(after, bytes);
    } else if (length >= 9) {
        EXPECT_EQ(after, bytes); // the head read back and written as it was
    } else {
        ASSERT_EQ(after.size(), 9u);
        EXPECT_EQ(after.substr(0, std::min<std::size_t>(bytes.size(), 3)),
                  bytes.substr(0, std::min<std::size_t>(bytes.size(), 3)));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLength, DamagedSettings, ::testing::Range(0, 201));

} // namespace

// The files of a DOSBox run: the exit-code ladder, escaping, and the mounts.
#include <gtest/gtest.h>

#include "platform/dosbox.h"

namespace {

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
    EXPECT_NE(text.find("set PATH=C:\\;D:\\BIN\r\nset RATE=10%%\r\nD:\r\ncd \\GAMES\\OLD\r\n"
                        "X:\\PLAY.EXE /fast 50%% > Y:\\OUT.TXT < Y:\\IN.TXT\r\n"),
              std::string::npos)
        << text;
    // The ladder: IF ERRORLEVEL n holds for n and more, so the last one that
    // holds sets the code; every code from 1 to 255 has its line.
    for (int level : {1, 5, 255})
        EXPECT_NE(text.find("if errorlevel " + std::to_string(level) +
                            " set ROAMERRC=" + std::to_string(level) + "\r\n"),
                  std::string::npos);
    EXPECT_NE(text.find("echo E%ROAMERRC%> Y:\\CODE.TXT\r\n"), std::string::npos);
}

TEST(DosboxFiles, ConfigMountsAndEnds) {
    dosbox::Plan plan;
    plan.work = 'Y';
    plan.mounts = {{'A', "/media/floppy", true}, {'C', "/home/u/drive c", false}};
    std::string text = dosbox::config_text(plan);
    EXPECT_NE(text.find("[autoexec]\nmount A \"/media/floppy\" -t floppy\n"
                        "mount C \"/home/u/drive c\"\ncall Y:\\RUN.BAT\nexit\n"),
              std::string::npos)
        << text;
    for (const char* unsafe : {"a>b", "a|b", "a<b", "say \"x\"", "two\r\nlines"})
        EXPECT_FALSE(dosbox::batch_safe(unsafe)) << unsafe;
    EXPECT_TRUE(dosbox::batch_safe("C:\\GAMES\\X.EXE /w 50%"));
}

} // namespace

// The event trace: one whole line per event, appended by every process.
#include "platform/session/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/session/machine.h"

namespace {

// A space or a tab inside a word brings the quotes. The tab itself is written as it is, not
// escaped, and no words at all give an empty string.
TEST(TraceWords, QuotesOnlyWordsWithBlanks) {
    EXPECT_EQ(machine::trace_words({"spawnv", "C:\\GAMES\\PLAY.EXE", "PLAY"}),
              "spawnv C:\\GAMES\\PLAY.EXE PLAY");
    EXPECT_EQ(machine::trace_words({"system", "cd \\games", "x\ty"}),
              "system \"cd \\games\" \"x\ty\"");
    EXPECT_EQ(machine::trace_words({}), "");
}

TEST(Trace, AppendsOneLinePerEventAfterWhatIsThere) {
    // The process id keeps test runs going on at the same time from sharing one file.
    auto file = std::filesystem::temp_directory_path() /
                ("roamer-trace-" + std::to_string(::getpid()) + ".log");
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // trace appends to it.
    std::ofstream(file) << "COMMAND.COM system roamer\n";
    // The configuration is global, so it is put back below for the tests that follow.
    machine::Config saved = machine::config;
    machine::config.headless = true;
    machine::config.trace = file.string();
    machine::trace_open("ROAMERC.EXE");
    machine::trace_event("setvisualpage 1");
    machine::trace_event("exit 0");
    machine::config = saved;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "COMMAND.COM system roamer\nROAMERC.EXE setvisualpage 1\nROAMERC.EXE exit 0\n");
    std::filesystem::remove(file);
}

} // namespace

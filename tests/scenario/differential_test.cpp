// Our COMMAND.COM against DOSBox's shell: each batch of tests/differential
// runs in both on the same starting files; the log it writes and the tree it
// leaves must agree. What DOSBox does unlike DOS is listed in that folder's
// README.md and kept out of the batches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using scenario::Machine;

const fs::path cases = fs::path(ROAMER_SOURCE_DIR) / "tests" / "differential";

void starting_files(const fs::path& drive) {
    fs::create_directories(drive / "SUB");
    for (const auto& [name, bytes] : std::map<std::string, std::string>{
             {"A.TXT", "alpha\r\n"}, {"B.TXT", "beta\r\n"}, {"SUB/S.TXT", "sub file\r\n"}}) {
        std::FILE* f = std::fopen((drive / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    for (const auto& entry : fs::directory_iterator(cases))
        if (entry.path().extension() == ".bat" || entry.path().extension() == ".BAT")
            fs::copy_file(entry.path(), drive / entry.path().filename());
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Upper-case relative names (DOS has no case) to contents; "" for folders.
// The batch files themselves are left out.
std::map<std::string, std::string> tree(const fs::path& drive) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(drive)) {
        std::string name = upper(fs::relative(entry.path(), drive).string());
        if (name.ends_with(".BAT")) continue;
        out[name] = entry.is_directory() ? "" : Machine::read(entry.path());
    }
    return out;
}

bool dosbox_installed() {
    return std::system("command -v dosbox > /dev/null 2>&1") == 0;
}

// Runs the batch in DOSBox's shell, headless, on drive.
void run_in_dosbox(const fs::path& drive, const std::string& batch, const fs::path& home) {
    fs::create_directories(home);
    fs::path conf = home / "differential.conf";
    std::FILE* f = std::fopen(conf.c_str(), "w");
    std::string text = "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\nmount c \"" +
                       drive.string() + "\"\nc:\ncall " + batch + "\nexit\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::string command =
        "HOME='" + home.string() +
        "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 dosbox -conf '" + conf.string() +
        "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class Differential : public ::testing::TestWithParam<std::string> {};

TEST_P(Differential, OursAndDosboxAgree) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed (tools/deps installs it)";
    Machine ours;
    ours.keys("");
    starting_files(ours.drive('C'));
    scenario::Result r = ours.run("COMMAND.COM", {"/C", GetParam()});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    Machine theirs; // only for its temporary root
    fs::path drive = theirs.root() / "dosbox-c";
    fs::create_directories(drive);
    starting_files(drive);
    run_in_dosbox(drive, GetParam(), theirs.root() / "home");

    EXPECT_EQ(tree(ours.drive('C')), tree(drive)) << "log ours:\n"
                                                  << Machine::read(ours.drive('C') / "LOG.TXT");
    EXPECT_FALSE(Machine::read(drive / "LOG.TXT").empty());
}

INSTANTIATE_TEST_SUITE_P(Themes, Differential, ::testing::Values("ECHOIF", "CALLSET", "FILES"));

} // namespace

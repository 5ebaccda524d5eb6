// The viewer's loader over a text stream: what each read stores and the
// line count that bounds paging.
#include "actions/viewer_load.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actions/viewer.h"

namespace {

// "line 1\n" ... "line n\n".
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// Loads text the way the viewer does: blank, then read.
int load(const std::string& text) {
    blank_viewer_lines();
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    int count = load_viewer_lines(stream);
    std::fclose(stream);
    return count;
}

struct Probe {
    int slot;
    std::string text;
};

struct Case {
    const char* what;
    std::string file;
    int line_count;
    std::vector<Probe> probes;
};

TEST(ViewerLoad, TheReadRuleAndTheLineCount) {
    const std::string a79(79, 'a'), b100 = std::string(78, 'b') + "X" + std::string(21, 'c');
    const Case cases[] = {
        // One more read finds the end of a file that ends in a newline.
        {"26 lines", numbered_lines(26), 27, {{0, "line 1"}, {25, "line 26"}, {26, ""}}},
        {"27 lines", numbered_lines(27), 28, {{26, "line 27"}, {27, ""}}},
        // Slots 0 to 700 are read; the 701st line is the last one stored.
        {"701 lines", numbered_lines(701), 700, {{699, "line 700"}, {700, "line 701"}}},
        {"900 lines", numbered_lines(900), 700, {{700, "line 701"}}},
        // 78 characters and the newline: stored whole.
        {"78 characters", std::string(78, 'x') + "\n", 2, {{0, std::string(78, 'x')}, {1, ""}}},
        // The first read takes 79 and stores 78; the newline makes an empty line.
        {"79 characters", a79 + "\n", 3, {{0, std::string(78, 'a')}, {1, ""}, {2, ""}}},
        // The 79th character (X) is lost; the 21 after it are the next line.
        {"100 characters", b100 + "\n", 3, {{0, std::string(78, 'b')}, {1, std::string(21, 'c')}}},
        {"last line without newline", "abc\ndef", 2, {{0, "abc"}, {1, "de"}}},
        {"empty file", "", 1, {{0, ""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.file), c.line_count) << c.what;
        for (const Probe& p : c.probes) EXPECT_EQ(text_viewer.lines[p.slot], p.text) << c.what;
    }
}

TEST(ViewerLoad, AShortFileAfterALongOneShowsNothingOfIt) {
    load(numbered_lines(701));
    EXPECT_EQ(load("one\ntwo\n"), 3);
    EXPECT_STREQ(text_viewer.lines[0], "one");
    EXPECT_STREQ(text_viewer.lines[1], "two");
    for (int slot = 2; slot < viewer_slots; ++slot)
        ASSERT_STREQ(text_viewer.lines[slot], "") << "slot " << slot;
}

// A stream that gives one line and then fails every read.
ssize_t failing_read(void* cookie, char* buffer, size_t size) {
    bool& given = *static_cast<bool*>(cookie);
    if (given || size < 6) return -1;
    given = true;
    std::memcpy(buffer, "first\n", 6);
    return 6;
}

TEST(ViewerLoad, AReadErrorFillsTheRestWithBlankLinesAndStops) {
    bool given = false;
    cookie_io_functions_t io{failing_read, nullptr, nullptr, nullptr};
    std::FILE* stream = fopencookie(&given, "r", io);
    ASSERT_NE(stream, nullptr);
    blank_viewer_lines();
    EXPECT_EQ(load_viewer_lines(stream), 700);
    std::fclose(stream);
    EXPECT_STREQ(text_viewer.lines[0], "first");
    EXPECT_STREQ(text_viewer.lines[1], "");
    EXPECT_STREQ(text_viewer.lines[700], "");
}

} // namespace

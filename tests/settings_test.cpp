/*
 * Checks the settings file's byte layout on plain temporary streams, with no drives involved. The
 * bytes are three colours at 0 to 2, the filter at 3 to 7, the hidden flag at 8 and the home
 * directory from 9. Reader and writer both work on the one global settings object, so a test fills
 * it before the call and compares either that object or the stream's bytes afterwards.
 */
#include "control/settings.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A binary stream holding bytes, rewound.
std::FILE* stream_of(const std::string& bytes) {
    // A temporary file is opened in binary update mode, so no byte is translated and the same
    // stream can be written and then read.
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Reads from the start and leaves the stream at its end, so a caller that goes on reading has to
// rewind first. The int holds EOF apart from a real byte 0xFF.
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(c));
    return bytes;
}

void set(int text, int bar, int background, const char* filter, int hidden, const char* home) {
    settings.text_colour = static_cast<std::int16_t>(text);
    settings.bar_colour = static_cast<std::int16_t>(bar);
    settings.background_colour = static_cast<std::int16_t>(background);
    std::strcpy(settings.filter, filter);
    settings.show_hidden = static_cast<std::int16_t>(hidden);
    std::strcpy(settings.home_dir, home);
}

// The explicit length keeps the zero bytes, which would otherwise end the string: 3 + 5 + 1 + 8 =
// 17. The literal is split before "C:" because C is a hex digit and would be drawn into the \x00
// escape.
const std::string installed_tools("\x0A\x08\x00*.*  \x00"
                                  "C:\\TOOLS",
                                  17);

TEST(SettingsLayout, InstallWritesSeventeenBytes) {
    set_install_settings();
    std::strcpy(settings.home_dir, "C:\\TOOLS");
    std::FILE* f = std::tmpfile();
    write_settings_to(f, 1, true);
    EXPECT_EQ(contents(f), installed_tools);
    std::fclose(f);
}

TEST(SettingsLayout, RewritesInPlaceWithAndWithoutColours) {
    struct Case {
        int with_colours;
        std::string expected;
    } cases[] = {
        // Colours stay as the file had them; filter and flag are written.
        {0, std::string("\x0A\x08\x00*.com\x01"
                        "C:\\TOOLS",
                        17)},
        {1, std::string("\x0E\x01\x0F*.com\x01"
                        "C:\\TOOLS",
                        17)},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy of the installed bytes, so the first rewrite cannot
        // show in the second.
        std::FILE* f = stream_of(installed_tools);
        set(14, 1, 15, "*.com", 1, "D:\\ELSEWHERE"); // the home directory is never rewritten
        write_settings_to(f, c.with_colours, false);
        EXPECT_EQ(contents(f), c.expected) << "with_colours " << c.with_colours;
        std::fclose(f);
    }
}

// The filter is written without padding into an existing file. "*.*" covers bytes 3 to 5 of
// "*.exe", bytes 6 and 7 keep "xe", and reading back gives the five characters "*.*xe".
TEST(SettingsLayout, AShorterFilterLeavesTheOldBytes) {
    std::FILE* f = stream_of(std::string("\x0A\x08\x00*.exe\x00"
                                         "C:\\R",
                                         13));
    set(10, 8, 0, "*.*", 0, "C:\\R");
    write_settings_to(f, 0, false);
    std::string bytes = contents(f);
    EXPECT_EQ(bytes.substr(3, 5), "*.*xe");
    std::rewind(f);
    read_settings_from(f);
    EXPECT_STREQ(settings.filter, "*.*xe");
    std::fclose(f);
}

// A new file has no old bytes to keep, so the colours are written even with the colour argument at
// 0, and "*.c" is padded with two blanks to fill its five bytes.
TEST(SettingsLayout, AFreshFileWithoutColoursStillGetsAWholeHead) {
    set(3, 4, 5, "*.c", 1, "C:\\X");
    std::FILE* f = std::tmpfile();
    write_settings_to(f, 0, true);
    EXPECT_EQ(contents(f), std::string("\x03\x04\x05*.c  \x01"
                                       "C:\\X",
                                       13));
    std::fclose(f);
}

struct ReadCase {
    const char* what;
    std::string bytes;
    int text, bar, background;
    const char* filter;
    int hidden;
    std::string home;
};

// What the file lacks comes out as the install value for colours and filter, 0 for the flag and ""
// for the home directory. A filter cut short stays as it is: "*.t" gets no blanks. Colours are
// read as unsigned bytes, so 0xC8 gives 200.
TEST(SettingsLayout, ReadsTakeWhatIsThere) {
    const std::string long_home = "C:\\" + std::string(124, 'D'); // 127 characters
    const ReadCase cases[] = {
        {"install file", installed_tools, 10, 8, 0, "*.*  ", 0, "C:\\TOOLS"},
        {"empty file", "", 10, 8, 0, "*.*  ", 0, ""},
        {"two bytes", std::string("\x05\x06", 2), 5, 6, 0, "*.*  ", 0, ""},
        {"head cut in the filter", std::string("\x01\x02\x03*.t", 6), 1, 2, 3, "*.t", 0, ""},
        {"no home directory", std::string("\x01\x02\x03*.txt\x01", 9), 1, 2, 3, "*.txt", 1, ""},
        {"colours above 15 kept",
         std::string("\xC8\x10\xFF*.*  \x00"
                     "C:\\",
                     12),
         200, 16, 255, "*.*  ", 0, "C:\\"},
        {"127-character home", std::string("\x01\x02\x03*.*  \x00", 9) + long_home, 1, 2, 3,
         "*.*  ", 0, long_home},
        {"longer home cut at 127", std::string("\x01\x02\x03*.*  \x00", 9) + long_home + "XYZ", 1,
         2, 3, "*.*  ", 0, long_home},
        {"home with a line end",
         std::string("\x01\x02\x03*.*  \x00"
                     "C:\\R\r\n",
                     15),
         1, 2, 3, "*.*  ", 0, "C:\\R"},
        {"flag byte 7 kept",
         std::string("\x01\x02\x03*.*  \x07"
                     "C:\\",
                     12),
         1, 2, 3, "*.*  ", 7, "C:\\"},
    };
    for (const ReadCase& c : cases) {
        std::FILE* f = stream_of(c.bytes);
        set(99, 99, 99, "junk", 99, "stale");
        // The fields hold junk before this call, so one that the reader skipped would show as 99,
        // "junk" or "stale".
        read_settings_from(f);
        EXPECT_EQ(settings.text_colour, c.text) << c.what;
        EXPECT_EQ(settings.bar_colour, c.bar) << c.what;
        EXPECT_EQ(settings.background_colour, c.background) << c.what;
        EXPECT_STREQ(settings.filter, c.filter) << c.what;
        EXPECT_EQ(settings.show_hidden, c.hidden) << c.what;
        EXPECT_EQ(settings.home_dir, c.home) << c.what;
        std::fclose(f);
    }
}

} // namespace

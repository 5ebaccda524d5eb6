// Standard C streams over machine handles: the standard functions unchanged
// on them, attached write streams that truncate nothing, text translation
// under a stream, and a failing drive seen as a stream error.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "platform/session/machine.h"
#include "tests/drive_fixture.h"

namespace {

using Streams = file_tests::Drives;
constexpr int rdonly = dos_values::open_rdonly;
constexpr int wronly = dos_values::open_wronly;
constexpr int creat = dos_values::open_creat;
constexpr int binary = dos_values::open_binary;

TEST_F(Streams, ReadFunctionsWorkOnABinaryStream) {
    // Laid out like a small record file: three bytes, a short line, a byte
    // at offset 8 and a line from offset 9.
    put("REC.BIN", std::string("\x0a\x08\xff"
                               "exe\n\x00"
                               "\x01"
                               "C:\\HOME",
                               16));
    std::FILE* in = dos::fdopen(dos::open("C:\\REC.BIN", rdonly | binary), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fgetc(in), 0x0a);
    EXPECT_EQ(std::fgetc(in), 0x08);
    EXPECT_EQ(std::fgetc(in), 0xff) << "fgetc gives bytes as unsigned";
    char line[128];
    ASSERT_NE(std::fgets(line, 6, in), nullptr);
    EXPECT_STREQ(line, "exe\n") << "fgets stops after the line feed";
    EXPECT_EQ(std::fseek(in, 8, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(in), 1);
    EXPECT_EQ(std::ftell(in), 9);
    ASSERT_NE(std::fgets(line, 128, in), nullptr);
    EXPECT_STREQ(line, "C:\\HOME");
    EXPECT_FALSE(std::ferror(in));
    EXPECT_TRUE(std::feof(in));
    EXPECT_EQ(std::fgetc(in), EOF);
    EXPECT_EQ(std::fclose(in), 0);
}

TEST_F(Streams, WriteStreamOnAnOpenHandleTruncatesNothing) {
    put("REC.BIN", "0123456789");
    std::FILE* out = dos::fdopen(dos::open("C:\\REC.BIN", wronly | binary), "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fseek(out, 3, SEEK_SET), 0);
    EXPECT_GE(std::fputs("ab", out), 0);
    EXPECT_EQ(std::fseek(out, 8, SEEK_SET), 0);
    EXPECT_EQ(std::fputc('Z', out), 'Z');
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(get("REC.BIN"), "012ab567Z9");
}

TEST_F(Streams, TextStreamWritesCrLfAndReadsLines) {
    std::FILE* out = dos::fdopen(dos::open("C:\\ROAMER.BAT", creat), "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fprintf(out, "@echo off\ncd %s\n", "\\GAMES"), 20);
    std::fclose(out);
    EXPECT_EQ(get("ROAMER.BAT"), "@echo off\r\ncd \\GAMES\r\n");

    put("READ.ME", std::string("first\r\nsecond\r\n\x1a"
                               "junk\r\n",
                               22));
    std::FILE* in = dos::fdopen(dos::open("C:\\READ.ME", rdonly), "r");
    char line[80];
    ASSERT_NE(std::fgets(line, 80, in), nullptr);
    EXPECT_STREQ(line, "first\n");
    ASSERT_NE(std::fgets(line, 80, in), nullptr);
    EXPECT_STREQ(line, "second\n");
    EXPECT_EQ(std::fgets(line, 80, in), nullptr) << "byte 26 ends the text";
    EXPECT_TRUE(std::feof(in));
    // Seeking takes host offsets: "second" starts at 7 (f i r s t CR LF).
    EXPECT_EQ(std::fseek(in, 7, SEEK_SET), 0);
    ASSERT_NE(std::fgets(line, 80, in), nullptr);
    EXPECT_STREQ(line, "second\n");
    std::fclose(in);
}

TEST_F(Streams, DriveThatFailsIsAStreamError) {
    put("READ.ME", "text");
    std::FILE* in = dos::fdopen(dos::open("C:\\READ.ME", rdonly), "r");
    ASSERT_NE(in, nullptr);
    dos::harderr([](int, int, int, int) -> int { dos::hardretn(-1); });
    machine::state.not_ready[2] = true;
    EXPECT_EQ(std::fgetc(in), EOF);
    EXPECT_TRUE(std::ferror(in)) << "the failure is an error, not the end of the file";
    machine::state.not_ready[2] = false;
    std::clearerr(in);
    EXPECT_EQ(std::fgetc(in), 't');
    std::fclose(in);
}

} // namespace

// Machine handles over host files: the open flags, text translation both
// ways, handle numbers that a stream released, and host entries that are no
// DOS files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/dos_calls.h"
#include "platform/dos_values.h"
#include "tests/drive_fixture.h"

namespace {

using file_tests::Drives;
namespace fs = file_tests::fs;
// Runs the handle calls open, read, write, lseek, eof, close and fdopen against real host files. A
// test usually places a file with put, works on it through a DOS path, and then compares the host
// bytes with get. Without the binary flag a handle translates text: writes turn LF into CR LF,
// reads drop CR and stop at byte 26, while positions stay host offsets. The later tests cover
// stale or invalid handles and paths that must not open.
constexpr int rdonly = dos_values::open_rdonly;
constexpr int wronly = dos_values::open_wronly;
constexpr int rdwr = dos_values::open_rdwr;
constexpr int creat = dos_values::open_creat;
constexpr int trunc = dos_values::open_trunc;
constexpr int binary = dos_values::open_binary;

using Files = Drives;

// Reads piece by piece until a call returns 0 or -1, so an error looks the same as end of file.
// The chunk must not exceed the 64 bytes of the buffer.
std::string read_all(int handle, unsigned chunk = 64) {
    std::string text;
    char buffer[64];
    for (int got; (got = dos::read(handle, buffer, chunk)) > 0;) text.append(buffer, got);
    return text;
}

struct FlagCase {
    const char* what;
    int flags;
    const char* before; // nullptr: no file
    int opens;          // 1 when the open succeeds
    // Not looked at when the open is expected to fail.
    const char* after;  // the host file after writing "AB" at the start
};

class OpenFlags : public Files, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(OpenFlags, CreateTruncateAndAccessAsAsked) {
    const FlagCase& c = GetParam();
    if (c.before) put("DATA.BIN", c.before);
    int handle = dos::open("C:\\DATA.BIN", c.flags);
    ASSERT_EQ(handle >= 0, c.opens == 1) << c.what;
    if (handle < 0) {
        // A failed open must neither create the file nor remove one that was there.
        EXPECT_EQ(fs::exists(host("DATA.BIN")), c.before != nullptr) << c.what;
        return;
    }
    EXPECT_GE(handle, 5) << "0..4 are the standard devices";
    // The result is left unchecked because read-only rows expect this write to fail; the host
    // content compared below tells the outcome.
    dos::write(handle, "AB", 2);
    EXPECT_EQ(dos::close(handle), 0);
    EXPECT_EQ(get("DATA.BIN"), c.after) << c.what;
}

// Two bytes written at offset 0 turn "hello" into "ABllo" when the old content is kept, and leave
// just "AB" when it was truncated or newly made. Rows without an access flag still expect the
// write to succeed.
INSTANTIATE_TEST_SUITE_P(
    Flags, OpenFlags,
    ::testing::Values(
        FlagCase{"create keeps an existing file", creat | binary, "hello", 1, "ABllo"},
        FlagCase{"create makes a missing file", creat | binary, nullptr, 1, "AB"},
        FlagCase{"truncate empties it", creat | trunc | binary, "hello", 1, "AB"},
        FlagCase{"no access bit is read and write", binary, "hello", 1, "ABllo"},
        FlagCase{"read-only refuses writes", rdonly | binary, "hello", 1, "hello"},
        FlagCase{"read-only does not truncate", rdonly | trunc | binary, "hello", 1, "hello"},
        FlagCase{"write-only writes", wronly | binary, "hello", 1, "ABllo"},
        FlagCase{"missing without create", rdwr | binary, nullptr, 0, ""}));

TEST_F(Files, AccessBitsDecideWhatAHandleMayDo) {
    put("DATA.BIN", "hello");
    char byte = 0;
    int reader = dos::open("C:\\DATA.BIN", rdonly | binary);
    EXPECT_EQ(dos::write(reader, "x", 1), -1);
    EXPECT_EQ(dos::read(reader, &byte, 1), 1);
    int writer = dos::open("C:\\DATA.BIN", wronly | binary);
    EXPECT_EQ(dos::read(writer, &byte, 1), -1);
    int both = dos::open("C:\\DATA.BIN", binary);
    EXPECT_EQ(dos::read(both, &byte, 1), 1);
    EXPECT_EQ(dos::write(both, "E", 1), 1);
    for (int handle : {reader, writer, both}) EXPECT_EQ(dos::close(handle), 0);
    // Reading one byte moved the third handle to offset 1, so its "E" replaces the "e". The
    // refused write through the reader left no trace.
    EXPECT_EQ(get("DATA.BIN"), "hEllo");
}

TEST_F(Files, CreatedHostNameIsSpelledAsWritten) {
    int handle = dos::open("c:\\Roamer.Cfg", creat | binary);
    ASSERT_GE(handle, 0);
    dos::close(handle);
    // This pair of checks needs a host file system that tells case apart; otherwise the second
    // name would exist too.
    EXPECT_TRUE(fs::exists(host("Roamer.Cfg")));
    EXPECT_FALSE(fs::exists(host("ROAMER.CFG")));
    // Found again whatever the case the program uses.
    handle = dos::open("C:\\ROAMER.CFG", rdonly);
    EXPECT_GE(handle, 0);
    dos::close(handle);
}

TEST_F(Files, TextWritesTurnNewlinesIntoCrLf) {
    int text = dos::open("C:\\TEXT.TXT", creat);
    ASSERT_GE(text, 0);
    // Three of the five bytes are newlines, so eight bytes reach the host file, yet the caller
    // must see 5 or it would take the write for a partial one.
    EXPECT_EQ(dos::write(text, "a\nb\n\n", 5), 5) << "the count is of the program's bytes";
    dos::close(text);
    EXPECT_EQ(get("TEXT.TXT"), "a\r\nb\r\n\r\n");

    int raw = dos::open("C:\\RAW.BIN", creat | binary);
    dos::write(raw, "a\nb\n", 4);
    dos::close(raw);
    EXPECT_EQ(get("RAW.BIN"), "a\nb\n");
}

TEST_F(Files, TextReadsDropCrAndEndAtByte26) {
    // The literal is split after \x1a because the "a" and "f" of "after" would otherwise be read
    // as more hex digits. The length 17 ends the content right after "after", leaving out the last
    // CR LF.
    put("TEXT.TXT", std::string("one\r\ntwo\r\r\n\x1a"
                                "after\r\n",
                                17));
    // With a chunk of 1 a read can meet nothing but a CR. It must go on to the next real byte,
    // because returning 0 would end read_all early.
    for (unsigned chunk : {1u, 3u, 64u}) {
        int handle = dos::open("C:\\TEXT.TXT", rdonly);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(read_all(handle, chunk), "one\ntwo\n") << "chunk " << chunk;
        char byte;
        EXPECT_EQ(dos::read(handle, &byte, 1), 0) << "every later read is end of file";
        // End of file is reported although host bytes still follow the byte 26.
        EXPECT_EQ(dos::eof(handle), 1);
        dos::close(handle);
    }
}

// Pieces far larger than the host reads: CRs dropped across every read, and
// the position left on the byte 26.
TEST_F(Files, LargeTextReadsDropEveryCrAndStopOnByte26) {
    std::string text, expected;
    for (int line = 0; text.size() < 300'000; ++line) {
        // Line numbers not divisible by 3 get a doubled CR, so the dropped bytes fall at uneven
        // distances.
        std::string words = "line " + std::to_string(line) + (line % 3 ? "\r\r\n" : "\r\n");
        text += words;
        for (char c : words)
            if (c != '\r') expected += c;
    }
    // Taken before byte 26 is appended, so the size is that byte's offset in the host file, CRs
    // included.
    const long ctrl_z_at = static_cast<long>(text.size());
    put("BIG.TXT", text + "\x1a" + "after\r\n");
    int handle = dos::open("C:\\BIG.TXT", rdonly);
    ASSERT_GE(handle, 0);
    std::string got(400'000, '\0');
    // One call asks for more than the file holds; the count returned is of translated bytes,
    // without the CRs.
    EXPECT_EQ(dos::read(handle, got.data(), static_cast<unsigned>(got.size())),
              static_cast<int>(expected.size()));
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(dos::lseek(handle, 0, SEEK_CUR), ctrl_z_at);
    dos::close(handle);
}

TEST_F(Files, BinaryReadsKeepEveryByte) {
    std::string bytes("one\r\n\x1a"
                      "after",
                      11);
    put("DATA.BIN", bytes);
    int handle = dos::open("C:\\DATA.BIN", rdonly | binary);
    EXPECT_EQ(read_all(handle), bytes);
    EXPECT_EQ(dos::eof(handle), 1);
    dos::close(handle);
}

TEST_F(Files, SeekOnATextHandleUsesHostOffsets) {
    put("TEXT.TXT", std::string("ab\r\ncd\x1a"
                                "ef",
                                9));
    int handle = dos::open("C:\\TEXT.TXT", rdonly);
    EXPECT_EQ(read_all(handle), "ab\ncd");
    // The position was left on the byte 26 (offset 6: a b CR LF c d).
    EXPECT_EQ(dos::lseek(handle, 0, SEEK_CUR), 6);
    // Offset 4 is the "c", because the CR and LF at 2 and 3 both count.
    EXPECT_EQ(dos::lseek(handle, 4, SEEK_SET), 4);
    EXPECT_EQ(dos::eof(handle), 0);
    EXPECT_EQ(read_all(handle), "cd") << "a seek lets reading go on";
    // The end is the host file's size, so the byte 26 and the "ef" behind it are included.
    EXPECT_EQ(dos::lseek(handle, 0, SEEK_END), 9);
    // 20 back from 9 would land before the start of the file, which is refused.
    EXPECT_EQ(dos::lseek(handle, -20, SEEK_CUR), -1);
    dos::close(handle);
}

TEST_F(Files, BadHandlesFail) {
    put("DATA.BIN", "x");
    int closed = dos::open("C:\\DATA.BIN", rdonly);
    dos::close(closed);
    char byte;
    // 3 and 4 lie in the range of the standard devices and open never returned them here; the last
    // value was valid until its close.
    for (int handle : {-1, 3, 4, closed}) {
        EXPECT_EQ(dos::close(handle), -1) << handle;
        EXPECT_EQ(dos::lseek(handle, 0, SEEK_SET), -1) << handle;
        EXPECT_EQ(dos::eof(handle), -1) << handle;
        EXPECT_EQ(dos::fdopen(handle, "r"), nullptr) << handle;
        EXPECT_EQ(dos::read(handle, &byte, 1), -1) << handle;
    }
}

TEST_F(Files, CloseAfterFcloseTouchesNoNewerHandle) {
    put("DATA.BIN", "hello");
    int first = dos::open("C:\\DATA.BIN", rdonly | binary);
    std::FILE* stream = dos::fdopen(first, "r");
    ASSERT_NE(stream, nullptr);
    // The stream is closed by the C library directly, not through dos::close, yet the DOS handle
    // must count as closed afterwards.
    EXPECT_EQ(std::fclose(stream), 0);

    int newer = dos::open("C:\\DATA.BIN", rdonly | binary);
    ASSERT_GE(newer, 0);
    EXPECT_NE(newer, first) << "a released number is not given out again at once";
    // A program may close the handle again after fclose. If the number had been reused at once,
    // this call would shut the newer file instead of failing.
    EXPECT_EQ(dos::close(first), -1);
    char bytes[5];
    EXPECT_EQ(dos::read(newer, bytes, 5), 5);
    EXPECT_EQ(std::string(bytes, 5), "hello");
    EXPECT_EQ(dos::close(newer), 0);
    EXPECT_EQ(dos::close(newer), -1);
}

TEST_F(Files, FifoIsRefusedWithoutHanging) {
    ASSERT_EQ(mkfifo(host("PIPE").c_str(), 0600), 0);
    // A blocking open of a FIFO without a writer would never return.
    for (int flags : {rdonly, wronly, rdwr, creat}) EXPECT_EQ(dos::open("C:\\PIPE", flags), -1);
    EXPECT_TRUE(fs::is_fifo(host("PIPE"))) << "and left as it was";
}

TEST_F(Files, DirectoriesAreRefused) {
    fs::create_directory(host("SUB"));
    // The third path resolves to the drive's root, and the last has a missing directory on the
    // way, which creat must not make.
    for (const char* path : {"C:\\SUB", "C:\\", "C:\\SUB\\..", "C:\\NOWHERE\\X.TXT"})
        for (int flags : {rdonly, rdonly | binary, creat})
            EXPECT_EQ(dos::open(path, flags), -1) << path << " " << flags;
    EXPECT_FALSE(fs::exists(host("NOWHERE")));
}

TEST_F(Files, UnmappedDriveAndNullPathFail) {
    // Even with creat, an unmapped drive gives no host folder to create the file in.
    EXPECT_EQ(dos::open("Q:\\X.TXT", creat), -1);
    EXPECT_EQ(dos::open(nullptr, rdonly), -1);
}

} // namespace

// Error lines that quote outside input show its control bytes as text.
#include "platform/base/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(ErrorText, ControlBytesAreShownEscaped) {
    struct Row {
        std::string input, shown;
    } rows[] = {
        {"plain C:\\ROAMER text", "plain C:\\ROAMER text"},
        {"\x1b]0;T\x07", "\\x1b]0;T\\x07"}, // a terminal's title sequence
        {"a\0b"s, "a\\x00b"},
        {"tab\there\r\n\x7f", "tab\\x09here\\x0d\\x0a\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"}, // UTF-8 names stay readable
    };
    for (const Row& row : rows) EXPECT_EQ(error_text::escaped(row.input), row.shown) << row.shown;
}

TEST(ErrorText, LocatedLineNamesFileAndLineOnlyWhenThereIsOne) {
    EXPECT_EQ(error_text::located("/m/machine.ini", 3, "bad \x1b"), "/m/machine.ini:3: bad \\x1b");
    EXPECT_EQ(error_text::located("/m/k\x07.keys", 0, "unreadable"), "/m/k\\x07.keys: unreadable");
}

} // namespace

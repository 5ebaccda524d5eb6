// The screen process's command line.
#include <gtest/gtest.h>

#include "platform/screen_process/arguments.h"

namespace {

using screen_process::Aspect;

// Besides parsing, this holds every line in these tests to one rule: a value comes back exactly
// when the error text stays empty. A refusal without a message, or a message beside a result,
// fails here even if the caller's own checks pass.
std::optional<screen_process::Arguments> parse(std::vector<std::string> words) {
    std::string error;
    auto arguments = screen_process::parse_arguments(words, error);
    EXPECT_EQ(arguments.has_value(), error.empty()) << error;
    return arguments;
}

TEST(ScreenArguments, EveryOption) {
    // The place begins with a dash, so the word after --place has to be read as its value and not
    // as another option.
    auto arguments = parse({"--session", "/tmp/s", "--watch", "42", "--graphics-only", "--scale",
                            "3", "--aspect", "square", "--fullscreen", "--place", "-10,20"});
    ASSERT_TRUE(arguments);
    EXPECT_EQ(arguments->session_dir, "/tmp/s");
    EXPECT_EQ(arguments->watch_pid, 42);
    EXPECT_TRUE(arguments->graphics_only);
    EXPECT_EQ(arguments->scale, 3);
    EXPECT_EQ(arguments->aspect, Aspect::square);
    EXPECT_TRUE(arguments->fullscreen);
    EXPECT_TRUE(arguments->placed);
    EXPECT_EQ(arguments->x, -10);
    EXPECT_EQ(arguments->y, 20);
}

TEST(ScreenArguments, DefaultsAreAFittingWindowAt4To3) {
    auto arguments = parse({"--session", "/tmp/s", "--watch", "42"});
    ASSERT_TRUE(arguments);
    EXPECT_FALSE(arguments->graphics_only || arguments->fullscreen || arguments->placed);
    // Zero here means that no scale was given. The refusal test has an explicit "--scale 0" turned
    // down, so the two can't be confused.
    EXPECT_EQ(arguments->scale, 0);
    EXPECT_EQ(arguments->aspect, Aspect::four_three);
}

TEST(ScreenArguments, WrongLinesAreRefused) {
    // One thing is wrong in each line, so a refusal can't be put down to another mistake.
    const std::vector<std::string> wrong[] = {
        {"--watch", "42"},
        {"--session", "/tmp/s"},
        {"--session", "/tmp/s", "--watch", "x"},
        {"--session", "/tmp/s", "--watch", "42", "--aspect", "16:9"},
        {"--session", "/tmp/s", "--watch", "42", "--place", "10"},
        {"--session", "/tmp/s", "--watch", "42", "--scale", "0"},
        {"--session", "/tmp/s", "--watch", "42", "--scale"},
        {"--session", "/tmp/s", "--watch", "42", "--colour"},
    };
    for (const auto& words : wrong) EXPECT_FALSE(parse(words)) << words.back();
}

} // namespace

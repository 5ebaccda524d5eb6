// COMMAND.COM's command-line parser over any line: no more stages than
// unquoted bars, words that never keep a quote, names of a clean pipeline
// never empty, and a glued internal command split only after a known name.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/base/text_case.h"
#include "platform/command/parse.h"
#include "platform/command/shell.h"

namespace {

// Gives the upper bound for the number of stages: a|"b|c"|d has three bars, one of them quoted, so
// the count is 2 and at most 3 stages are allowed. A quote that is never closed hides every bar
// after it.
std::size_t unquoted_bars(const std::string& line) {
    std::size_t bars = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) ++bars;
    }
    return bars;
}

bool has_quote(const std::string& text) {
    return text.find('"') != std::string::npos;
}

// Without quotes the words are the text's blank-separated runs.
void check_words(const std::string& text) {
    std::vector<std::string> words = command::split_words(text);
    for (const std::string& word : words) FUZZ_CHECK(!has_quote(word));
    // The comparison below splits at every blank and knows nothing of quotes, so quoted text gets
    // only the check above.
    if (has_quote(text)) return;
    std::string joined, collapsed;
    for (const std::string& word : words) {
        FUZZ_CHECK(!word.empty() && word.find_first_of(" \t") == std::string::npos);
        joined += (joined.empty() ? "" : " ") + word;
    }
    // Starting as if after a blank treats leading blanks like any other run. A space is added only
    // when a new word begins and something stands before it, so two blanks, a, a tab, b and a last
    // blank collapse to "a b".
    bool in_blank = true;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t';
        if (!blank) collapsed += std::string(in_blank && !collapsed.empty() ? " " : "") + c;
        in_blank = blank;
    }
    FUZZ_CHECK(joined == collapsed);
}

// Takes its own copy of the command, because unglue changes it and the caller's pipeline must stay
// as parsed.
void check_command(command::Simple simple, bool clean, std::size_t stages) {
    FUZZ_CHECK(!has_quote(simple.name));
    for (const std::string& arg : simple.args) FUZZ_CHECK(!has_quote(arg));
    // A single stage may have no name, as with a blank line; an empty name is refused only between
    // or beside bars.
    if (clean && stages > 1) FUZZ_CHECK(!simple.name.empty());
    if (simple.append) FUZZ_CHECK(!simple.output.empty());
    const std::vector<std::string>& builtins = command::builtin_names();
    command::unglue(simple, builtins);
    if (simple.glued) {
        FUZZ_CHECK(std::any_of(builtins.begin(), builtins.end(), [&](const std::string& name) {
            return text::equal_ignoring_case(name, simple.name);
        }));
        // For cd.. split after cd, the raw text has to begin with the dot. The empty test guards
        // the look at its first character.
        FUZZ_CHECK(!simple.raw.empty() &&
                   std::string("./\\=").find(simple.raw[0]) != std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    command::Pipeline pipeline = command::parse_line(line);
    FUZZ_CHECK(pipeline.commands.size() <= unquoted_bars(line) + 1);
    for (const command::Simple& simple : pipeline.commands)
        check_command(simple, !pipeline.syntax_error, pipeline.commands.size());
    check_words(line);
    return 0;
}

// Splitting a command line into commands, their arguments and redirections.
#pragma once

#include <string>
#include <vector>

namespace command {

// One command of a pipeline.
struct Simple {
    std::string name;              // the command word, quotes removed
    std::vector<std::string> args; // the words after it, quotes removed
    std::string raw;               // the text after the name, redirections taken out
    bool glued = false;            // raw follows the name with no blank ("ECHO." "CD\")
    std::string input;             // "< file", empty when none
    std::string output;            // "> file" or ">> file", empty when none
    bool append = false;           // ">>"
};

struct Pipeline {
    std::vector<Simple> commands; // "a | b" gives two; an empty line none
    bool syntax_error = false;    // a redirection without a file, an empty pipe stage
};

Pipeline parse_line(const std::string& line);

// The words of text, split at blanks and tabs; a double-quoted run stays
// one word, without its quotes.
std::vector<std::string> split_words(const std::string& text);

// Splits a leading internal command name glued to its argument ("CD..",
// "ECHO.", "DIR/W"): names is the set of internal command names.
void unglue(Simple& command, const std::vector<std::string>& names);

} // namespace command

// FOR %V IN (set) DO command: the command once for each item of the set,
// items with wildcards standing for the files they match.
#include <cctype>

#include "platform/base/text_case.h"
#include "platform/command/builtins.h"

namespace command {

namespace {

// Parses a FOR command and runs its body once for each value. parse_for moves one position through
// the text, checking the variable, IN, the bracketed set and DO in that order, and gives nullopt
// at the first mismatch. cmd_for turns each item into one or more values or none, for_command puts
// a value into the body, and run_command_text runs the result as a command of its own.
bool separates(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

// The next word of text from at, ending at a separator.
std::string next_word(const std::string& text, std::size_t& at) {
    while (at < text.size() && separates(text[at])) ++at;
    // The word also stops before '(', so "IN(A B)" gives "IN" and leaves the bracket for
    // parse_for. At a bracket or the end of the text the word is empty.
    std::size_t start = at;
    while (at < text.size() && !separates(text[at]) && text[at] != '(') ++at;
    return text.substr(start, at - start);
}

std::vector<std::string> set_items(const std::string& set) {
    std::vector<std::string> items;
    for (std::size_t at = 0;;) {
        std::string item = next_word(set, at);
        // An empty word means the end of the set or a '(' that next_word won't pass; returning
        // here keeps the loop from standing still.
        if (item.empty()) return items;
        items.push_back(item);
    }
}

bool has_wildcard(const std::string& item) {
    return item.find_first_of("*?") != std::string::npos;
}

} // namespace

std::optional<ForLoop> parse_for(const std::string& text) {
    std::size_t at = 0;
    ForLoop loop;
    loop.variable = next_word(text, at);
    // The variable is a percent sign and exactly one more character.
    if (loop.variable.size() != 2 || loop.variable[0] != '%') return std::nullopt;
    if (!text::equal_ignoring_case(next_word(text, at), "IN")) return std::nullopt;
    while (at < text.size() && separates(text[at])) ++at;
    std::size_t close = text.find(')', at);
    // The position is tested against the size before it is used as an index.
    if (at >= text.size() || text[at] != '(' || close == std::string::npos) return std::nullopt;
    // In "%V IN (a b) DO" the brackets stand at 6 and 10, so three characters from 7 give "a b".
    loop.items = set_items(text.substr(at + 1, close - at - 1));
    at = close + 1;
    if (!text::equal_ignoring_case(next_word(text, at), "DO")) return std::nullopt;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    loop.command = text.substr(at);
    if (loop.command.empty()) return std::nullopt;
    return loop;
}

// The match is by exact case, and an inserted value is not searched again. The variable must not
// be empty, or the position would never advance.
std::string for_command(const ForLoop& loop, const std::string& value) {
    std::string out;
    for (std::size_t at = 0; at < loop.command.size();) {
        if (loop.command.compare(at, loop.variable.size(), loop.variable) == 0) {
            out += value;
            at += loop.variable.size();
        } else {
            out += loop.command[at++];
        }
    }
    return out;
}

void cmd_for(Shell& shell, const Simple& command) {
    std::optional<ForLoop> loop = parse_for(command.raw);
    if (!loop) {
        say_line(shell, "Syntax error");
        return;
    }
    for (const std::string& item : loop->items) {
        std::vector<std::string> values{item};
        // The matches keep the item's place, so the command finds them there.
        if (has_wildcard(item)) {
            // A wildcard that matches nothing leaves no values, so the command doesn't run for
            // that item.
            values.clear();
            for (const std::string& name : matching_names(item, 0))
                values.push_back(join_place(place_of(item), name));
        }
        for (const std::string& value : values) {
            run_command_text(shell, for_command(*loop, value), false);
            // An abort or EXIT inside the command drops the remaining values and items too.
            if (shell.aborted || shell.exit_requested) return;
        }
    }
}

} // namespace command

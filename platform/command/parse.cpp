// The command line as DOS reads it: pipes first, then redirections, then words.
#include "platform/command/parse.h"
#include "platform/base/text_case.h"

#include <algorithm>
#include <cctype>

namespace command {

namespace {

// Turns a command line into a Pipeline in three passes: pipes, then the redirections of each
// stage, then the command name and its words. Every pass tracks double quotes for itself, so the
// quotes stay in the text until the pass that takes a word out drops them. Faults only set
// syntax_error, which the caller must check before running anything. unglue is a later step on a
// parsed command, as it needs the internal command names.
bool ends_word(char c) {
    return text::blank(c) || c == '<' || c == '>' || c == '|';
}

bool same_name(const std::string& a, const std::string& b) {
    return text::equal_ignoring_case(a, b);
}

bool is_name_in(const std::string& name, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return same_name(n, name); });
}

// Stages of a pipeline: '|' outside double quotes separates them.
std::vector<std::string> split_pipes(const std::string& line) {
    // Starting with one stage makes an empty line one empty stage, and "A||B" three with an empty
    // middle, which parse_line then rejects.
    std::vector<std::string> stages(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) {
            stages.emplace_back();
            continue;
        }
        stages.back() += c;
    }
    return stages;
}

// Reads the file word after a redirection sign at text[i]; false when none.
bool take_target(const std::string& text, std::size_t& i, std::string& target) {
    while (i < text.size() && text::blank(text[i])) ++i;
    bool quoted = false;
    target.clear();
    while (i < text.size() && (quoted || !ends_word(text[i]))) {
        if (text[i] == '"')
            quoted = !quoted;
        else
            target += text[i];
        ++i;
    }
    // A quoted nothing, as in >"", counts as no file.
    return !target.empty();
}

// Takes the redirections out of one stage; the rest is the command text.
bool take_redirections(const std::string& stage, Simple& out, std::string& rest) {
    bool quoted = false;
    // No step in the loop header: take_target leaves i on the character that ended the file word,
    // which must still be read, as in "<A>B".
    for (std::size_t i = 0; i < stage.size();) {
        char c = stage[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '<' && c != '>')) {
            rest += c;
            ++i;
            continue;
        }
        bool output = c == '>';
        bool append = output && i + 1 < stage.size() && stage[i + 1] == '>';
        i += append ? 2 : 1;
        std::string target;
        if (!take_target(stage, i, target)) return false;
        if (output) {
            out.output = target;
            // Set on every output sign, so the last one wins whole: ">>A >B" writes B afresh.
            out.append = append;
        } else {
            out.input = target;
        }
    }
    return true;
}

void split_name(const std::string& text, Simple& out) {
    std::size_t i = 0;
    while (i < text.size() && text::blank(text[i])) ++i;
    bool quoted = false;
    while (i < text.size() && (quoted || !text::blank(text[i]))) {
        if (text[i] == '"')
            quoted = !quoted;
        else
            out.name += text[i];
        ++i;
    }
    // Further blanks stay in raw: "ECHO  HI" with two blanks gives " HI".
    if (i < text.size()) ++i; // one delimiter belongs to the name
    out.raw = text.substr(std::min(i, text.size()));
    out.args = split_words(out.raw);
}

} // namespace

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, in_word = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts a word, so "" in the text yields an empty argument.
            in_word = true;
        } else if (text::blank(c) && !quoted) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

Pipeline parse_line(const std::string& line) {
    Pipeline pipeline;
    std::vector<std::string> stages = split_pipes(line);
    for (const std::string& stage : stages) {
        Simple command;
        std::string rest;
        if (!take_redirections(stage, command, rest)) pipeline.syntax_error = true;
        split_name(rest, command);
        if (command.name.empty() && stages.size() > 1) pipeline.syntax_error = true;
        pipeline.commands.push_back(std::move(command));
    }
    // A lone ">A" is kept, since running it still opens the file. A bare ">" is cleared here, but
    // syntax_error stays set.
    if (pipeline.commands.size() == 1 && pipeline.commands[0].name.empty() &&
        pipeline.commands[0].output.empty() && pipeline.commands[0].input.empty())
        pipeline.commands.clear();
    return pipeline;
}

void unglue(Simple& command, const std::vector<std::string>& names) {
    if (is_name_in(command.name, names)) return;
    std::size_t at = command.name.find_first_of("./\\=");
    // A separator in front means a path such as "\GAMES\PLAY", not a glued command.
    if (at == 0 || at == std::string::npos) return;
    std::string prefix = command.name.substr(0, at);
    static const std::vector<std::string> dotted = {"ECHO",  "CD", "CHDIR", "MD",
                                                    "MKDIR", "RD", "RMDIR"};
    if (!is_name_in(prefix, names)) return;
    static const std::vector<std::string> assigned = {"PATH", "PROMPT"};
    // A dot usually starts an extension: "CD.." is split, while "TYPE.COM" stays a file name.
    if (command.name[at] == '.' && !is_name_in(prefix, dotted)) return;
    if (command.name[at] == '=' && !is_name_in(prefix, assigned)) return;
    std::string raw = command.name.substr(at);
    // "DIR/W *.TXT" arrives as name "DIR/W" and raw "*.TXT"; raw becomes "/W *.TXT", and args must
    // be split anew to gain "/W".
    if (!command.raw.empty()) raw += " " + command.raw;
    command.name = prefix;
    command.raw = raw;
    command.glued = true;
    command.args = split_words(raw);
}

} // namespace command

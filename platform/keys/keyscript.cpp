// The key-script language: key names, single characters, "text", typed-ahead
// groups, waits and the directives snap, eject, insert and CapsLock.
#include "platform/keys/keyscript.h"
#include "platform/base/text_case.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace keyscript {

namespace {

// Turns the script's text into a list of items in two passes. tokens_of first splits the whole
// text into words and quoted texts, each with its line; Parser::run then takes them in order,
// trying an unquoted word as a command before reading it as a key. A wait makes no item of its
// own: it is held until add puts it on the next one. An error at any point throws, so no partial
// list comes back.
struct Token {
    std::string text;
    bool quoted = false;
    int line = 0;
};

[[noreturn]] void fault(int line, std::string message) {
    throw fault::Fault{"", line, std::move(message)};
}

bool white_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads "text" from its opening quote; the token must end at the closing one.
Token quoted_token(std::string_view text, std::size_t& at, int line) {
    // Stopping at a newline too keeps a text on one line. There is no escape, so a text cannot
    // hold a double quote.
    std::size_t close = text.find_first_of("\"\n", at + 1);
    if (close == std::string_view::npos || text[close] != '"')
        fault(line, "the text has no closing double quote");
    Token token{std::string(text.substr(at + 1, close - at - 1)), true, line};
    at = close + 1;
    if (at < text.size() && !white_space(text[at]))
        fault(line, "a blank must follow the closing double quote");
    return token;
}

std::vector<Token> tokens_of(std::string_view text) {
    std::vector<Token> tokens;
    int line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (c == '\n') ++line;
        if (white_space(c)) {
            ++at;
        } else if (c == '#') {
            // Stops at the newline, not after it, so that the loop still counts the line; without
            // one, min turns npos into the end of the text.
            at = std::min(text.find('\n', at), text.size());
        } else if (c == '"') {
            tokens.push_back(quoted_token(text, at, line));
        } else {
            // Only white space ends a word, so [a] is one word and opens no group: the brackets
            // need blanks around them.
            std::size_t end = at;
            while (end < text.size() && !white_space(text[end])) ++end;
            tokens.push_back({std::string(text.substr(at, end - at)), false, line});
            at = end;
        }
    }
    return tokens;
}

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}
    std::vector<Item> run();

  private:
    // The pointers stay valid while the parser lives, because tokens_ does not change after
    // construction.
    const Token* next() { return at_ < tokens_.size() ? &tokens_[at_++] : nullptr; }
    const Token& argument(const Token& keyword);
    void add(Item item);
    void keys(const Token& token, std::vector<keymap::Key>& into) const;
    void group(const Token& open);
    void wait(const Token& keyword);
    void directive(Kind kind, const Token& keyword);
    void drive_directive(Kind kind, const Token& keyword);

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    std::vector<Item> items_;
    // -1 means no wait is held; 0 is a real wait.
    int pending_wait_ = -1;
    int wait_line_ = 0;
};

const Token& Parser::argument(const Token& keyword) {
    const Token* token = next();
    if (!token) fault(keyword.line, keyword.text + " needs an argument");
    return *token;
}

// Each item goes through here, and only the first after a wait gets it: wait 500 "ab" gives a 500
// and b -1.
void Parser::add(Item item) {
    item.wait_ms = pending_wait_;
    pending_wait_ = -1;
    items_.push_back(std::move(item));
}

keymap::Key key_of_char(char c, int line) {
    std::optional<keymap::Key> key = keymap::key_from_char(c);
    // The cast keeps the reported code positive: byte 0xE9 shows as 233, not -23.
    if (!key)
        fault(line, "no key types the character with code " +
                        std::to_string(static_cast<unsigned char>(c)));
    return *key;
}

// One token's keys: a quoted text gives one per character.
void Parser::keys(const Token& token, std::vector<keymap::Key>& into) const {
    if (token.quoted) {
        // With this refused, a key token gives at least one key, so a wait before it has an item
        // to go to.
        if (token.text.empty()) fault(token.line, "the text \"\" types nothing");
        for (char c : token.text) into.push_back(key_of_char(c, token.line));
        return;
    }
    if (token.text.size() == 1) {
        into.push_back(key_of_char(token.text[0], token.line));
        return;
    }
    std::optional<keymap::Key> key = keymap::key_from_name(token.text);
    if (!key) fault(token.line, "unknown key " + token.text);
    into.push_back(*key);
}

void Parser::group(const Token& open) {
    Item item{Kind::typeahead, -1, {}, {}, open.line};
    // Commands are not looked for in a group: a wait in here is read as a key name. A quoted
    // bracket is typed, not taken as the group's end.
    for (const Token* token = next();; token = next()) {
        if (!token) fault(open.line, "the [ has no ]");
        if (!token->quoted && token->text == "]") break;
        if (!token->quoted && token->text == "[") fault(token->line, "a [ inside [ ]");
        keys(*token, item.keys);
    }
    if (item.keys.empty()) fault(open.line, "the [ ] holds no key");
    // The group is one item, so a wait before it holds for all its keys together.
    add(std::move(item));
}

void Parser::wait(const Token& keyword) {
    if (pending_wait_ >= 0) fault(keyword.line, "wait follows a wait");
    const Token& ms = argument(keyword);
    int value = -1;
    auto [end, error] = std::from_chars(ms.text.data(), ms.text.data() + ms.text.size(), value);
    // The number must fill the whole word: 5s stops early, -5 is below zero, and one too large for
    // an int sets error.
    if (ms.quoted || error != std::errc() || end != ms.text.data() + ms.text.size() || value < 0)
        fault(ms.line, "wait needs milliseconds, not " + ms.text);
    pending_wait_ = value;
    wait_line_ = keyword.line;
}

void Parser::directive(Kind kind, const Token& keyword) {
    const Token& name = argument(keyword);
    // More than four characters means something must stand before the ending: a.PNG passes, .png
    // alone does not.
    bool png = name.text.size() > 4 &&
               text::equal_ignoring_case(name.text.substr(name.text.size() - 4), ".png");
    if (!png) fault(name.line, "snap needs a file name ending in .png, not " + name.text);
    add({kind, -1, {}, name.text, keyword.line});
}

void Parser::drive_directive(Kind kind, const Token& keyword) {
    const Token& drive = argument(keyword);
    std::string_view letter = drive.text;
    // Both a and a: are accepted, and give A as the argument.
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
        fault(drive.line, keyword.text + " needs a drive letter, not " + drive.text);
    std::string upper(1, text::ascii_upper(letter[0]));
    add({kind, -1, {}, upper, keyword.line});
}

std::vector<Item> Parser::run() {
    while (const Token* token = next()) {
        const std::string& word = token->text;
        // Quoting turns a command into typing: "wait" in quotes gives four key items.
        bool plain = !token->quoted;
        if (plain && word == "[")
            group(*token);
        else if (plain && word == "]")
            fault(token->line, "a ] without [");
        else if (plain && text::equal_ignoring_case(word, "wait"))
            wait(*token);
        else if (plain && text::equal_ignoring_case(word, "snap"))
            directive(Kind::snap, *token);
        else if (plain && text::equal_ignoring_case(word, "eject"))
            drive_directive(Kind::eject, *token);
        else if (plain && text::equal_ignoring_case(word, "insert"))
            drive_directive(Kind::insert, *token);
        else if (plain && text::equal_ignoring_case(word, "CapsLock"))
            add({Kind::capslock, -1, {}, {}, token->line});
        else {
            std::vector<keymap::Key> typed;
            keys(*token, typed);
            for (const keymap::Key& key : typed) add({Kind::key, -1, {key}, {}, token->line});
        }
    }
    // A wait still held here found no item to go to.
    if (pending_wait_ >= 0) fault(wait_line_, "wait with nothing after it");
    // Moving the items out empties the parser, so run serves once for each Parser, as parse does
    // it.
    return std::move(items_);
}

} // namespace

std::vector<Item> parse(std::string_view text) {
    return Parser(tokens_of(text)).run();
}

} // namespace keyscript

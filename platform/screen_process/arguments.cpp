// Reading the command line the session's first process writes.
#include "platform/screen_process/arguments.h"

#include <charconv>
#include <string_view>

namespace screen_process {

namespace {

// Accepts only a number that fills the whole text: "12" and "-5" pass, while "", "12x", "+5" and
// out-of-range values fail.
bool to_int(std::string_view text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool to_place(std::string_view text, Arguments& arguments) {
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    // "100,-20" gives x 100 and y -20. A bad second half leaves x already written, which does no
    // harm since parse_arguments then returns nothing.
    return to_int(text.substr(0, comma), arguments.x) &&
           to_int(text.substr(comma + 1), arguments.y);
}

bool to_aspect(std::string_view text, Aspect& aspect) {
    if (text == "4:3")
        aspect = Aspect::four_three;
    else if (text == "square")
        aspect = Aspect::square;
    else
        return false;
    return true;
}

// One option with its value; false when the value is wrong.
bool take_value(std::string_view option, std::string_view value, Arguments& arguments) {
    if (option == "--session") {
        arguments.session_dir = value;
        return !value.empty();
    }
    if (option == "--watch") return to_int(value, arguments.watch_pid) && arguments.watch_pid > 0;
    if (option == "--scale") return to_int(value, arguments.scale) && arguments.scale > 0;
    if (option == "--aspect") return to_aspect(value, arguments.aspect);
    // The assignment is deliberate: placed records the same result that is returned.
    if (option == "--place") return arguments.placed = to_place(value, arguments);
    return false;
}

// Has to list the same options as take_value: one missing here is reported as unknown, and one
// missing there as having a wrong value.
bool takes_value(std::string_view option) {
    return option == "--session" || option == "--watch" || option == "--scale" ||
           option == "--aspect" || option == "--place";
}

} // namespace

std::optional<Arguments> parse_arguments(const std::vector<std::string>& words,
                                         std::string& error) {
    Arguments arguments;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--graphics-only")
            arguments.graphics_only = true;
        else if (word == "--fullscreen")
            arguments.fullscreen = true;
        else if (!takes_value(word)) {
            error = "unknown option " + word;
            return std::nullopt;
        } else if (i + 1 == words.size() || !take_value(word, words[i + 1], arguments)) {
            // Also reached when the option is the last word and has no value at all.
            error = "a wrong value for " + word;
            return std::nullopt;
        } else {
            // Steps over the value just used, so it is not read as an option.
            ++i;
        }
    }
    // The defaults, an empty folder and -1, show that an option was not given.
    if (arguments.session_dir.empty() || arguments.watch_pid <= 0) {
        error = "--session and --watch are needed";
        return std::nullopt;
    }
    return arguments;
}

} // namespace screen_process

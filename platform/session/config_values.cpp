#include "platform/session/config_values.h"
#include "platform/base/text_case.h"
#include "platform/keys/dos_layouts.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace config_values {

namespace {

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The digit test comes first because from_chars would accept a minus sign for a signed type. A
// number too large for the type gives an error, so the type sets the upper limit.
template <typename Number> bool read_number(std::string_view text, Number& number) {
    if (!all_digits(text)) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

void refuse(std::string message) {
    throw fault::Fault{"", 0, std::move(message)};
}

// An absolute value replaces base_dir when joined with '/'. With base_dir "/home/u/cfg",
// "../disk/" becomes "/home/u/disk". The path is normalised as text alone, so it need not exist.
// "~name" is not expanded and counts as a relative name.
std::string host_path(std::string_view value, const Paths& paths) {
    if (value.empty()) refuse("a folder or file is needed");
    std::filesystem::path path;
    if (value == "~" || value.starts_with("~/"))
        path = std::filesystem::path(paths.home) / std::string(value.substr(value == "~" ? 1 : 2));
    else
        path = std::filesystem::path(paths.base_dir) / std::string(value);
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

int drive_letter(std::string_view value) {
    if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0])))
        refuse("\"" + std::string(value) + "\" is not a drive letter");
    return text::ascii_upper(value[0]) - 'A';
}

bool yes_no(std::string_view value) {
    if (text::equal_ignoring_case(value, "yes")) return true;
    if (text::equal_ignoring_case(value, "no")) return false;
    refuse("\"" + std::string(value) + "\" is not yes or no");
}

// Reading into 32 bits sets the limit: 4294967296 overflows and is refused, even where unsigned
// long is wider.
unsigned long byte_count(std::string_view value) {
    std::uint32_t bytes = 0;
    if (!read_number(value, bytes))
        refuse("\"" + std::string(value) + "\" is not a byte count from 0 to 4294967295");
    return bytes;
}

// 0 stands for auto in the result, so a written "0" is refused.
int scale(std::string_view value) {
    if (text::equal_ignoring_case(value, "auto")) return 0;
    int factor = 0;
    if (!read_number(value, factor) || factor < 1 || factor > 16)
        refuse("\"" + std::string(value) + "\" is not auto or a scale from 1 to 16");
    return factor;
}

bool square_aspect(std::string_view value) {
    if (value == "4:3") return false;
    if (text::equal_ignoring_case(value, "square")) return true;
    refuse("\"" + std::string(value) + "\" is not 4:3 or square");
}

bool headless_backend(std::string_view value) {
    if (text::equal_ignoring_case(value, "headless")) return true;
    if (text::equal_ignoring_case(value, "window")) return false;
    refuse("\"" + std::string(value) + "\" is not window or headless");
}

bool terminal_console(std::string_view value) {
    if (text::equal_ignoring_case(value, "terminal")) return true;
    if (text::equal_ignoring_case(value, "window")) return false;
    refuse("\"" + std::string(value) + "\" is not window or terminal");
}

// An empty value passes and leaves the choice to the desktop's layout. A known code is returned in
// lower case.
std::string dos_layout(std::string_view value) {
    std::string code = text::lower(value);
    if (code.empty() || dos_layouts::find(code)) return code;
    refuse("\"" + std::string(value) + "\" is not a keyboard layout DOSBox knows");
}

std::int64_t utc_seconds(std::string_view value) {
    // YYYY-MM-DD HH:MM:SS, each field checked by a round trip through timegm.
    std::string text(value);
    std::tm fields{};
    // Stays -1 unless the separators are in place and all six fields are read, so a wrong form
    // fails the test for 19 below.
    int consumed = -1;
    if (text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
        text[13] == ':' && text[16] == ':') {
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon,
                    &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed);
    }
    // timegm rewrites its argument into a real date, so the fields as typed are kept for
    // comparison. "1996-02-30 00:00:00" comes back as 1 March, the month differs, and the value is
    // refused.
    std::tm asked = fields;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    std::time_t seconds = timegm(&fields);
    bool same = consumed == 19 && fields.tm_year + 1900 == asked.tm_year &&
                fields.tm_mon + 1 == asked.tm_mon && fields.tm_mday == asked.tm_mday &&
                fields.tm_hour == asked.tm_hour && fields.tm_min == asked.tm_min &&
                fields.tm_sec == asked.tm_sec && asked.tm_year >= 1980;
    if (!same) refuse("\"" + text + "\" is not a date and time YYYY-MM-DD HH:MM:SS from 1980 on");
    return seconds;
}

} // namespace config_values

#include "platform/screen_process/desktop_layout.h"

namespace screen_process {

namespace {

constexpr std::size_t layout_field = 2;  // after the rules and the model
constexpr std::size_t longest_name = 15; // WindowState::desktop_layout, less its NUL

} // namespace

std::string first_layout(std::string_view names) {
    std::size_t start = 0;
    for (std::size_t field = 0; field < layout_field; ++field) {
        start = names.find('\0', start);
        if (start == std::string_view::npos) return "";
        ++start;
    }
    std::string_view layouts = names.substr(start);
    std::string_view first = layouts.substr(0, layouts.find_first_of(std::string_view(",\0", 2)));
    if (first.size() > longest_name) return "";
    return std::string(first);
}

} // namespace screen_process

/*
 * Finds one layout name in a packed property value by skipping whole NUL-ended fields, then
 * comma-separated entries within the field reached.
 */
#include "platform/screen_process/desktop_layout.h"

namespace screen_process {

namespace {

constexpr std::size_t layout_field = 2;  // after the rules and the model
constexpr std::size_t longest_name = 15; // WindowState::desktop_layout, less its NUL

} // namespace

std::string layout_of_group(std::string_view names, unsigned group) {
    std::size_t start = 0;
    for (std::size_t field = 0; field < layout_field; ++field) {
        start = names.find('\0', start);
        if (start == std::string_view::npos) return "";
        ++start;
    }
    std::string_view layouts = names.substr(start);
    // Ending the view at the field's NUL keeps a high group from counting commas in the variants.
    // With "us,de", group 1 gives "de" and group 2 gives "".
    layouts = layouts.substr(0, layouts.find('\0'));
    for (unsigned skipped = 0; skipped < group; ++skipped) {
        std::size_t comma = layouts.find(',');
        if (comma == std::string_view::npos) return "";
        layouts.remove_prefix(comma + 1);
    }
    std::string_view layout = layouts.substr(0, layouts.find(','));
    if (layout.size() > longest_name) return "";
    return std::string(layout);
}

} // namespace screen_process

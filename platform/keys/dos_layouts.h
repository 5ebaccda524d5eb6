// DOSBox's keyboard layouts: the codes it knows, and the desktop's layout
// (XKB's name) turned into one of them.
#pragma once

#include <string>
#include <string_view>

namespace dos_layouts {

struct Layout {
    const char* code; // DOSBox's layout code, "gr"
    bool keeps_437;   // it has a table for code page 437
};

// The layout of that code (lower case); nullptr when DOSBox has none.
const Layout* find(std::string_view code);
// The DOS layout for an XKB layout name ("de" -> "gr"); "" when none fits.
std::string from_desktop(std::string_view xkb_layout);

} // namespace dos_layouts

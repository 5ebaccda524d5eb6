// DOSBox's keyboard layouts: the codes it knows, and the desktop's layout
// (XKB's name) turned into one of them.
#pragma once

#include <cstddef>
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

// Where a desktop names no layout (Wayland), its keymap tells it: the
// characters the keys at the US y, z, q, a, m, w, [, ] and ; give unshifted,
// in that order, as Unicode. The XKB layout whose keys give the same ("de"
// for "zyqamwü+ö"); a dead key may give anything, so the layout that agrees
// at the most places wins, if at seven or more; "" when none does.
inline constexpr std::size_t telling_keys = 9;
std::string desktop_of_characters(std::u32string_view characters);

} // namespace dos_layouts

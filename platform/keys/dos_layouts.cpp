// The layouts DOSBox 0.74 loads, each tried with `keyb CODE` and with
// `keyb CODE 437`; those it has no code page file for are left out.
#include "platform/keys/dos_layouts.h"

#include <algorithm>
#include <iterator>

namespace dos_layouts {

namespace {

constexpr Layout layouts[] = {
    {"ba", false},    {"be", true},     {"bg", false},    {"bg241", false}, {"br", true},
    {"br274", true},  {"cf", false},    {"cf445", false}, {"cf501", false}, {"cz", false},
    {"cz243", false}, {"de", true},     {"dk", false},    {"es", true},     {"fi", true},
    {"fo", false},    {"fr", true},     {"fr120", true},  {"fr189", true},  {"gk", false},
    {"gk220", false}, {"gk319", false}, {"gr", true},     {"gr453", true},  {"hr", false},
    {"hu", false},    {"hu208", false}, {"is", false},    {"is161", false}, {"it", true},
    {"it142", true},  {"la", true},     {"mk", false},    {"mt", false},    {"nl", true},
    {"nl143", true},  {"no", false},    {"ph", true},     {"pl", false},    {"po", false},
    {"ro", false},    {"ro446", false}, {"ru", true},     {"ru443", true},  {"sf", true},
    {"sg", true},     {"sk", false},    {"sp", true},     {"sp172", true},  {"sq", true},
    {"sq448", true},  {"sr", false},    {"su", true},     {"sv", true},     {"tm", false},
    {"tr", false},    {"tr440", false}, {"uk", true},     {"uk168", true},  {"us", true},
    {"ux", true},     {"yc", false},    {"yc450", false}, {"yu", false},
};

// XKB's layout names where DOS names the same keyboard otherwise; a name
// DOS shares (fr, it, be, ...) is looked up as it is.
constexpr struct {
    const char* xkb;
    const char* dos;
} desktop_names[] = {
    {"de", "gr"}, {"at", "gr"}, {"gb", "uk"}, {"ie", "uk"}, {"ch", "sg"},    {"es", "sp"},
    {"se", "sv"}, {"fi", "su"}, {"pt", "po"}, {"ca", "cf"}, {"latam", "la"}, {"gr", "gk"},
    {"al", "sq"}, {"rs", "yu"}, {"si", "yu"}, {"ee", ""},   {"lt", ""},      {"lv", ""},
};

} // namespace

const Layout* find(std::string_view code) {
    auto found = std::find_if(std::begin(layouts), std::end(layouts),
                              [&](const Layout& layout) { return code == layout.code; });
    return found == std::end(layouts) ? nullptr : found;
}

std::string from_desktop(std::string_view xkb_layout) {
    for (const auto& name : desktop_names)
        if (xkb_layout == name.xkb) return name.dos;
    const Layout* same = find(xkb_layout);
    return same ? same->code : "";
}

} // namespace dos_layouts

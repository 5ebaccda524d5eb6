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

// What each layout's keys at the telling places give unshifted. A dead key
// gives no character: SDL leaves the US one at its place. A layout that gives what an earlier
// one gives (gb as us, be as fr, fi as se, latam as es) is left out: the
// earlier one is taken.
constexpr struct {
    const char* xkb;
    char32_t characters[telling_keys];
} keymaps[] = {
    {"us", {U'y', U'z', U'q', U'a', U'm', U'w', U'[', U']', U';'}},
    {"de", {U'z', U'y', U'q', U'a', U'm', U'w', U'ü', U'+', U'ö'}},
    {"ch", {U'z', U'y', U'q', U'a', U'm', U'w', U'ü', U']', U'ö'}},
    {"fr", {U'y', U'w', U'a', U'q', U',', U'z', U'[', U'$', U'm'}},
    {"it", {U'y', U'z', U'q', U'a', U'm', U'w', U'è', U'+', U'ò'}},
    {"es", {U'y', U'z', U'q', U'a', U'm', U'w', U'[', U'+', U'ñ'}},
    {"pt", {U'y', U'z', U'q', U'a', U'm', U'w', U'+', U']', U'ç'}},
    {"se", {U'y', U'z', U'q', U'a', U'm', U'w', U'å', U']', U'ö'}},
    {"no", {U'y', U'z', U'q', U'a', U'm', U'w', U'å', U']', U'ø'}},
    {"dk", {U'y', U'z', U'q', U'a', U'm', U'w', U'å', U']', U'æ'}},
    {"nl", {U'y', U'z', U'q', U'a', U'm', U'w', U'[', U'*', U'+'}},
    {"cz", {U'z', U'y', U'q', U'a', U'm', U'w', U'ú', U')', U'ů'}},
    {"hu", {U'z', U'y', U'q', U'a', U'm', U'w', U'ő', U'ú', U'é'}},
    {"tr", {U'y', U'z', U'q', U'a', U'm', U'w', U'ğ', U'ü', U'ş'}},
    {"ru", {U'н', U'я', U'й', U'ф', U'ь', U'ц', U'х', U'ъ', U'ж'}},
    {"gr", {U'υ', U'ζ', U';', U'α', U'μ', U'ς', U'[', U']', U';'}},
};

// One place may differ (a variant's odd key); two swapped letters alone are
// no layout known.
constexpr std::size_t least_agreement = 8;

std::size_t agreement(const char32_t (&expected)[telling_keys], std::u32string_view characters) {
    std::size_t same = 0;
    for (std::size_t i = 0; i < telling_keys && i < characters.size(); ++i)
        same += expected[i] == characters[i];
    return same;
}

} // namespace

std::string desktop_of_characters(std::u32string_view characters) {
    const char* best = "";
    std::size_t best_agreement = least_agreement - 1;
    for (const auto& keymap : keymaps) {
        std::size_t same = agreement(keymap.characters, characters);
        if (same > best_agreement) best = keymap.xkb, best_agreement = same;
    }
    return best;
}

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

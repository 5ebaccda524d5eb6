// BIOS scan codes name the key's place on the keyboard; SDL 1.2 names the
// same places by the character the key types on a US keyboard (letters in
// lower case) or by its own numbers for the others.
#include "platform/keys/guest_keys.h"

namespace guest_keys {

namespace {

// SDL 1.2's key numbers by BIOS scan code: the keys with no modifier.
constexpr struct {
    std::uint8_t scan;
    std::uint16_t key;
} places[] = {
    {1, 27},    {2, '1'},   {3, '2'},  {4, '3'},  {5, '4'},  {6, '5'},  {7, '6'},   {8, '7'},
    {9, '8'},   {10, '9'},  {11, '0'}, {12, '-'}, {13, '='}, {14, 8},   {15, 9},    {16, 'q'},
    {17, 'w'},  {18, 'e'},  {19, 'r'}, {20, 't'}, {21, 'y'}, {22, 'u'}, {23, 'i'},  {24, 'o'},
    {25, 'p'},  {26, '['},  {27, ']'}, {28, 13},  {30, 'a'}, {31, 's'}, {32, 'd'},  {33, 'f'},
    {34, 'g'},  {35, 'h'},  {36, 'j'}, {37, 'k'}, {38, 'l'}, {39, ';'}, {40, '\''}, {41, '`'},
    {43, '\\'}, {44, 'z'},  {45, 'x'}, {46, 'c'}, {47, 'v'}, {48, 'b'}, {49, 'n'},  {50, 'm'},
    {51, ','},  {52, '.'},  {53, '/'}, {57, ' '}, {59, 282}, {60, 283}, {61, 284},  {62, 285},
    {63, 286},  {64, 287},  {65, 288}, {66, 289}, {67, 290}, {68, 291}, {71, 278},  {72, 273},
    {73, 280},  {75, 276},  {77, 275}, {79, 279}, {80, 274}, {81, 281}, {82, 277},  {83, 127},
    {133, 292}, {134, 293},
};

// The scan codes the BIOS gives for a key held with a modifier: the
// modifier and the key's own scan code.
constexpr struct {
    std::uint8_t first, last; // a range of scan codes
    std::uint16_t modifier;
    std::uint8_t base; // the scan code of the first one's key
} combined[] = {
    {84, 93, left_shift, 59},  {94, 103, left_ctrl, 59},  {104, 113, left_alt, 59},
    {115, 115, left_ctrl, 75}, {116, 116, left_ctrl, 77}, {117, 117, left_ctrl, 79},
    {118, 118, left_ctrl, 81}, {119, 119, left_ctrl, 71}, {132, 132, left_ctrl, 73},
    {15, 15, left_shift, 15},
};

std::uint16_t key_at(std::uint8_t scan) {
    for (const auto& place : places)
        if (place.scan == scan) return place.key;
    return 0;
}

bool letter_scan(std::uint8_t scan) {
    std::uint16_t key = key_at(scan);
    return key >= 'a' && key <= 'z';
}

// A character's key is shifted when the character is not what the key
// types alone.
std::optional<Press> typed(keymap::Key key) {
    std::uint16_t place = key_at(key.scan);
    if (place == 0) return std::nullopt;
    bool shifted = key.ascii != place;
    return Press{shifted ? left_shift : std::uint16_t{0}, place};
}

// An ASCII 0 pair: a key held with a modifier, or one that types nothing.
std::optional<Press> extended(keymap::Key key) {
    for (const auto& range : combined)
        if (key.scan >= range.first && key.scan <= range.last)
            return Press{range.modifier,
                         key_at(static_cast<std::uint8_t>(range.base + key.scan - range.first))};
    std::uint16_t place = key_at(key.scan);
    if (place == 0) return std::nullopt;
    return Press{letter_scan(key.scan) ? left_alt : std::uint16_t{0}, place};
}

} // namespace

std::optional<Press> press_for(keymap::Key key) {
    if (key.ascii >= 32 && key.ascii < 127) return typed(key);
    if (key.ascii == 0) return extended(key);
    // Ctrl with a letter gives 1 to 26, as do Enter, Tab and Backspace alone.
    std::uint16_t place = key_at(key.scan);
    if (place == 0) return std::nullopt;
    return Press{letter_scan(key.scan) ? left_ctrl : std::uint16_t{0}, place};
}

std::uint16_t modifier_bit(std::uint16_t modifier) {
    switch (modifier) {
    case left_shift: return shift_bit;
    case left_ctrl: return ctrl_bit;
    case left_alt: return alt_bit;
    default: return 0;
    }
}

} // namespace guest_keys

// The machine's keys as a terminal sends them: libvterm's keyboard writes
// the bytes, in the modes the child has set (cursor keys, keypad).
#include <string>

#include "platform/base/cp437.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/host_terminal_internal.h"

namespace host_terminal {
namespace {

constexpr std::uint8_t backspace_scan = 14; // Ctrl+H gives 8 too, with its letter's scan

VTermKey function_key(int number) {
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(number));
}

struct ExtendedKey {
    std::uint8_t scan;
    VTermKey key;
    VTermModifier modifier;
};

const ExtendedKey extended_keys[] = {
    {72, VTERM_KEY_UP, VTERM_MOD_NONE},      {80, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {75, VTERM_KEY_LEFT, VTERM_MOD_NONE},    {77, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {71, VTERM_KEY_HOME, VTERM_MOD_NONE},    {79, VTERM_KEY_END, VTERM_MOD_NONE},
    {73, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},  {81, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {82, VTERM_KEY_INS, VTERM_MOD_NONE},     {83, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {133, function_key(11), VTERM_MOD_NONE}, {134, function_key(12), VTERM_MOD_NONE},
    {115, VTERM_KEY_LEFT, VTERM_MOD_CTRL},   {116, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {117, VTERM_KEY_END, VTERM_MOD_CTRL},    {118, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
    {119, VTERM_KEY_HOME, VTERM_MOD_CTRL},   {132, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
    {15, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
};

// F1-F10 alone and with Shift, Ctrl and Alt: ten scan codes from each first.
struct FunctionRow {
    std::uint8_t first_scan;
    VTermModifier modifier;
};
constexpr FunctionRow function_rows[] = {
    {59, VTERM_MOD_NONE}, {84, VTERM_MOD_SHIFT}, {94, VTERM_MOD_CTRL}, {104, VTERM_MOD_ALT}};

// Alt+letter: the letter keys' scan codes, row by row of the keyboard.
struct LetterRow {
    std::uint8_t first_scan;
    std::string_view letters;
};
constexpr LetterRow letter_rows[] = {{16, "qwertyuiop"}, {30, "asdfghjkl"}, {44, "zxcvbnm"}};

void send_extended(VTerm* terminal, std::uint8_t scan) {
    for (const ExtendedKey& key : extended_keys)
        if (key.scan == scan) return vterm_keyboard_key(terminal, key.key, key.modifier);
    for (const FunctionRow& row : function_rows)
        if (scan >= row.first_scan && scan < row.first_scan + 10)
            return vterm_keyboard_key(terminal, function_key(scan - row.first_scan + 1),
                                      row.modifier);
    for (const LetterRow& row : letter_rows)
        if (scan >= row.first_scan && scan - row.first_scan < int(row.letters.size()))
            return vterm_keyboard_unichar(terminal, row.letters[scan - row.first_scan],
                                          VTERM_MOD_ALT);
}

void send_character(VTerm* terminal, std::uint8_t ascii, std::uint8_t scan) {
    switch (ascii) {
    case 13: return vterm_keyboard_key(terminal, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    case 27: return vterm_keyboard_key(terminal, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
    case 9: return vterm_keyboard_key(terminal, VTERM_KEY_TAB, VTERM_MOD_NONE);
    case 8:
        if (scan == backspace_scan)
            return vterm_keyboard_key(terminal, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
        break;
    }
    // Ctrl+letter arrives as its control byte, which goes out as it is.
    vterm_keyboard_unichar(terminal, ascii < 0x80 ? ascii : cp437::code_point_of(ascii),
                           VTERM_MOD_NONE);
}

} // namespace

std::string key_bytes(Relay& relay, std::uint16_t bios_pair) {
    auto ascii = static_cast<std::uint8_t>(bios_pair & 0xFF);
    auto scan = static_cast<std::uint8_t>(bios_pair >> 8);
    std::size_t before = relay.sent.size();
    if (ascii == 0)
        send_extended(relay.terminal, scan);
    else
        send_character(relay.terminal, ascii, scan);
    std::string bytes = relay.sent.substr(before);
    relay.sent.resize(before);
    return bytes;
}

} // namespace host_terminal

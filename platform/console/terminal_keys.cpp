// Bytes typed at a terminal as BIOS keys: plain bytes, UTF-8 characters of
// code page 437, and the escape sequences of xterm-like terminals and the
// Linux console (one sequence gives one key).
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/cp437.h"
#include "platform/console/terminal_internal.h"
#include "platform/keys/keymap.h"

namespace terminal {
namespace {

// Turns typed bytes into BIOS keys mostly by way of key names: a decoder recognises the bytes,
// picks a name such as "Ctrl+Right", and key_named has keymap turn it into a pair. decode_key
// chooses the decoder from the first byte, and decode_escape passes bracket sequences on to
// decode_csi. Printable ASCII and UTF-8 characters skip the names. The only state that outlives a
// key is in Input, where decode_escape and decode_csi put back a byte they read ahead but did not
// use.
struct Numbered {
    int number;
    std::string_view name;
};

// "ESC [ n ~" sequences.
constexpr Numbered tilde_keys[] = {
    {1, "Home"}, {2, "Ins"},  {3, "Del"}, {4, "End"}, {5, "PgUp"}, {6, "PgDn"},
    {7, "Home"}, {8, "End"},  {11, "F1"}, {12, "F2"}, {13, "F3"},  {14, "F4"},
    {15, "F5"},  {17, "F6"},  {18, "F7"}, {19, "F8"}, {20, "F9"},  {21, "F10"},
    {23, "F11"}, {24, "F12"}, {25, "F1"}, {26, "F2"}, {28, "F3"},  {29, "F4"},
};

struct Lettered {
    char letter;
    std::string_view name;
};

// "ESC [ x", "ESC [ 1 ; m x" and "ESC O x" sequences.
constexpr Lettered letter_keys[] = {
    {'A', "Up"},  {'B', "Down"}, {'C', "Right"}, {'D', "Left"}, {'H', "Home"},
    {'F', "End"}, {'P', "F1"},   {'Q', "F2"},    {'R', "F3"},   {'S', "F4"},
};

// The Linux console's "ESC [ [ x" for F1-F5.
constexpr Lettered console_function_keys[] = {
    {'A', "F1"}, {'B', "F2"}, {'C', "F3"}, {'D', "F4"}, {'E', "F5"},
};

// An empty name is the lookup tables' "no match", so an unknown sequence ends here as no key.
std::optional<machine::BiosKey> key_named(std::string_view name, bool caps_lock) {
    if (name.empty()) return std::nullopt;
    auto key = keymap::key_from_name(name);
    if (!key) return std::nullopt;
    return keymap::bios_pair(*key, caps_lock);
}

constexpr int shift_bit = 1, alt_bit = 2, ctrl_bit = 4;

std::string with_modifiers(int bits, std::string_view name) {
    std::string text;
    if (bits & shift_bit) text += "Shift+";
    if (bits & ctrl_bit) text += "Ctrl+";
    if (bits & alt_bit) text += "Alt+";
    return text + std::string(name);
}

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl). As on the PC
// keyboard, Shift with a key the table lacks gives the key without it
// (Shift+Up is Up, Ctrl+Shift+Right is Ctrl+Right).
std::optional<machine::BiosKey> key_modified(int parameter, std::string_view name, bool caps_lock) {
    if (name.empty()) return std::nullopt;
    // Parameter 6 gives bits 5, Shift and Ctrl; 0 and 1 both give no modifier.
    int bits = parameter > 1 ? parameter - 1 : 0;
    if (auto key = key_named(with_modifiers(bits, name), caps_lock)) return key;
    // Without Shift in the bits, a second lookup would only repeat the first.
    if (!(bits & shift_bit)) return std::nullopt;
    return key_named(with_modifiers(bits & ~shift_bit, name), caps_lock);
}

struct Csi {
    std::vector<int> parameters;
    int final_byte = -1;
};

Csi read_csi(Input& input) {
    Csi csi;
    // -1 means no digit seen yet, which tells an omitted parameter from a typed 0.
    int value = -1;
    for (int byte; (byte = input.next(escape_timeout_ms)) >= 0;) {
        if (byte >= '0' && byte <= '9') {
            value = (value < 0 ? 0 : value * 10) + (byte - '0');
        } else if (byte == ';') {
            // An omitted parameter still takes its place as 1, so "ESC [ ; 5 C" gives {1, 5} and
            // the modifier stays second.
            csi.parameters.push_back(value < 0 ? 1 : value);
            value = -1;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            if (value >= 0) csi.parameters.push_back(value);
            csi.final_byte = byte;
            return csi;
        } else if (byte < 0x20 || byte > 0x3F) {
            // final_byte is still -1 here, as after a timeout, and matches no table row, so the
            // caller gets no key.
            return csi; // not a sequence after all
        }
    }
    return csi;
}

std::string_view numbered_name(int number) {
    for (const Numbered& row : tilde_keys)
        if (row.number == number) return row.name;
    return {};
}

// letter is an int so that the -1 of a timeout can be passed straight in and finds nothing.
template <std::size_t N> std::string_view lettered_name(const Lettered (&table)[N], int letter) {
    for (const Lettered& row : table)
        if (row.letter == letter) return row.name;
    return {};
}

std::optional<machine::BiosKey> decode_csi(Input& input, bool caps_lock) {
    // The second '[' has to be caught before read_csi, which would take it (0x5B) for a final byte
    // and stop there.
    int peek = input.next(escape_timeout_ms);
    if (peek == '[')
        return key_named(lettered_name(console_function_keys, input.next(escape_timeout_ms)),
                         caps_lock);
    // -1 is no byte; put back, it would turn into 255.
    if (peek >= 0) input.unget(peek);
    Csi csi = read_csi(input);
    // "ESC [ 1 ; 5 C" gives {1, 5}: modifier 5, bits 4, so "Ctrl+Right". With fewer than two
    // parameters it is 1, no modifier.
    int modifier = csi.parameters.size() > 1 ? csi.parameters[1] : 1;
    if (csi.final_byte == '~' && !csi.parameters.empty())
        return key_modified(modifier, numbered_name(csi.parameters[0]), caps_lock);
    if (csi.final_byte == 'Z') return key_named("Shift+Tab", caps_lock);
    return key_modified(modifier, lettered_name(letter_keys, csi.final_byte), caps_lock);
}

std::optional<machine::BiosKey> decode_escape(Input& input, bool caps_lock) {
    int next = input.next(escape_timeout_ms);
    if (next == '[') return decode_csi(input, caps_lock);
    if (next == 'O') {
        int letter = input.next(escape_timeout_ms);
        if (std::string_view name = lettered_name(letter_keys, letter); !name.empty())
            return key_named(name, caps_lock);
        // With the letter put back, 'O' falls through to be tried as Alt+O, and the letter starts
        // the next key.
        if (letter >= 0) input.unget(letter);
    }
    if (next > 32 && next < 127) {
        if (auto alt = key_named("Alt+" + std::string(1, static_cast<char>(next)), caps_lock))
            return alt;
    }
    // Esc was a key by itself, and the byte after it is left for the next call. After "ESC O x"
    // this puts 'O' in front of the letter already put back, keeping the typed order.
    if (next >= 0) input.unget(next);
    return key_named("Esc", caps_lock);
}

// The rest of a UTF-8 character, as the code page 437 byte that shows it.
std::optional<machine::BiosKey> decode_utf8(int lead, Input& input) {
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1) return std::nullopt;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
    // C3 A9, 3 shifted by 6 and joined with 0x29 gives 0xE9.
    std::uint32_t code = static_cast<std::uint32_t>(lead) & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        int byte = input.next(escape_timeout_ms);
        if (byte < 0 || (byte & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | static_cast<std::uint32_t>(byte & 0x3F);
    }
    int shown = cp437::byte_of(code);
    if (shown < 128) return std::nullopt;
    return static_cast<machine::BiosKey>(shown);
}

std::optional<machine::BiosKey> decode_control(int byte, bool caps_lock) {
    // Enter, Backspace and Tab come first because 8, 9, 10 and 13 also lie in the Ctrl+letter
    // range below, where 3 becomes "Ctrl+c".
    switch (byte) {
    case 13:
    case 10: return key_named("Enter", caps_lock);
    case 8:
    case 127: return key_named("Backspace", caps_lock);
    case 9: return key_named("Tab", caps_lock);
    default: break;
    }
    if (byte >= 1 && byte <= 26)
        return key_named("Ctrl+" + std::string(1, static_cast<char>('a' + byte - 1)), caps_lock);
    return std::nullopt;
}

} // namespace

std::optional<machine::BiosKey> decode_key(int first, Input& input, bool caps_lock) {
    // Tested before the control range, since 27 is below 32 too.
    if (first == 27) return decode_escape(input, caps_lock);
    if (first < 32 || first == 127) return decode_control(first, caps_lock);
    if (first >= 128) return decode_utf8(first, input);
    auto key = keymap::key_from_char(static_cast<char>(first));
    if (!key) return std::nullopt;
    return keymap::bios_pair(*key, caps_lock);
}

} // namespace terminal

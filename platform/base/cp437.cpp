// The code page 437 table: the pictures of the control bytes written out
// here, the upper half taken from the C library's own CP437 converter.
#include "platform/base/cp437.h"

#include <iconv.h>

#include <array>

namespace cp437 {
namespace {

// Bytes 0-31 as shown on screen; 0 shows as a blank.
constexpr std::string_view low_pictures[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
// Kept apart from low_pictures because byte 127 lies past the 32 entries that array holds.
constexpr std::string_view delete_picture = "⌂";

// For these bytes build_table stores the raw byte instead of its picture, so a newline or tab in
// the text still acts on the terminal.
bool keeps_control_meaning(unsigned char byte) {
    return byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13;
}

// The converter is opened on the first call and kept for the life of the process. A failed open or
// conversion yields "?", so the table entry is never empty.
std::string upper_half_utf8(unsigned char byte) {
    static iconv_t converter = ::iconv_open("UTF-8", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) return "?";
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = 1, out_left = sizeof out;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1))
        return "?";
    return std::string(out, static_cast<std::size_t>(out_at - out));
}

using Table = std::array<std::string, 256>;

Table build_table() {
    Table table;
    for (int byte = 0; byte < 256; ++byte) {
        auto b = static_cast<unsigned char>(byte);
        if (keeps_control_meaning(b))
            table[b] = std::string(1, static_cast<char>(b));
        else if (b < 32)
            table[b] = std::string(low_pictures[b]);
        else if (b < 127)
            table[b] = std::string(1, static_cast<char>(b));
        else if (b == 127)
            table[b] = std::string(delete_picture);
        else
            table[b] = upper_half_utf8(b);
    }
    return table;
}

// Built on first use and never changed afterwards, which keeps the views handed out by utf8_of
// valid while the program runs.
const Table& table() {
    static const Table built = build_table();
    return built;
}

// Takes one non-empty, well-formed character and checks nothing. The length picks the lead byte's
// mask: for the three bytes E2 8C 82 it is 0x0F, leaving 2, and six bits from each later byte make
// 0x2302.
std::uint32_t decode_utf8(std::string_view text) {
    auto lead = static_cast<unsigned char>(text[0]);
    if (text.size() == 1) return lead;
    std::uint32_t code = lead & (0x3F >> (text.size() - 1));
    for (std::size_t i = 1; i < text.size(); ++i)
        code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    return code;
}

} // namespace

std::string_view utf8_of(unsigned char byte) {
    return table()[byte];
}

std::string to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) out += table()[static_cast<unsigned char>(c)];
    return out;
}

std::uint32_t code_point_of(unsigned char byte) {
    return decode_utf8(table()[byte]);
}

int byte_of(std::uint32_t code_point) {
    for (int byte = 32; byte < 256; ++byte)
        if (decode_utf8(table()[static_cast<unsigned char>(byte)]) == code_point) return byte;
    // The pictures are searched directly because the table holds raw control codes for five of
    // these bytes: U+25D9 gives 10, while code point 10 gives -1. Byte 0 is left out, as its blank
    // is already found at 32.
    for (int byte = 1; byte < 32; ++byte)
        if (decode_utf8(low_pictures[byte]) == code_point) return byte;
    return -1;
}

} // namespace cp437

// Code page 437 on a UTF-8 terminal: every byte as the character it shows,
// control bytes as their pictures, so no text can reach the terminal as a
// control sequence. Bytes 7, 8, 9, 10 and 13 keep their control meaning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The UTF-8 text written for one byte.
std::string_view utf8_of(unsigned char byte);
std::string to_utf8(std::string_view text);
// The code point the byte shows (its UTF-8 text decoded).
std::uint32_t code_point_of(unsigned char byte);
// The byte that shows code point, or -1 when code page 437 has none.
int byte_of(std::uint32_t code_point);

} // namespace cp437

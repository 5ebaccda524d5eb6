// Bytes as a read-only stdio stream, for readers that take a FILE*.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace fuzz {

// The stream reads a copy of the bytes kept in copy, which must outlive it;
// an empty input is an empty stream.
inline std::FILE* open_bytes(std::vector<char>& copy, const std::uint8_t* data, std::size_t size) {
    copy.assign(data, data + size);
    copy.push_back('\0'); // a buffer even for no bytes
    return fmemopen(copy.data(), size, "rb");
}

} // namespace fuzz

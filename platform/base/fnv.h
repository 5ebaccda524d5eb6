// FNV-1a: a hash of bytes that is the same in every process and build, for
// names that must not change between runs (DOS aliases, lock file names).
#pragma once

#include <cstdint>
#include <string_view>

namespace fnv {

constexpr std::uint32_t start32 = 2166136261u;
constexpr std::uint64_t start64 = 14695981039346656037ull;

// Goes on from hash (start32 for a new one) over bytes.
constexpr std::uint32_t hash32(std::string_view bytes, std::uint32_t hash = start32) {
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

constexpr std::uint64_t hash64(std::string_view bytes, std::uint64_t hash = start64) {
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

} // namespace fnv

// The listing of the current directory: directories first, then the files
// that match the filter, each group sorted; addressed by slot number.
#pragma once

#include <cstdint>

inline constexpr int catalogue_slots = 461; // slot 0 is always empty and never listed
inline constexpr int catalogue_capacity = 460;
inline constexpr int name_size = 13; // 8.3 name and its terminator
inline constexpr std::uint16_t directory_attribute = 16;

struct Catalogue {
    char names[catalogue_slots][name_size];    // NUL-terminated DOS names
    std::uint16_t attributes[catalogue_slots]; // attribute byte of each slot, 16 = directory
    std::int16_t total;                        // listed entries, slots 1 to total
};

extern Catalogue catalogue;

// Probes the drive, lists the current directory and sets the view to the
// first screen.
void build_catalogue();

// The sort order of both groups: up to 12 bytes, a-z folded to A-Z,
// unsigned; takes two 13-byte slots.
int compare_names(const void* a, const void* b);

// After the sorts of a subdirectory listing: "." and ".." moved to slots 1
// and 2, every other directory kept in its order behind them.
void put_dot_entries_first(int directory_count);

// The viewer's loader over any bytes of a text file: at most 701 slots are
// filled, each stored line stays within its slot with a terminator, slots
// past the count stay blank, and nothing is stored that the file lacks.
#include <algorithm>
#include <cstring>

#include "actions/viewer_load.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/memory_stream.h"

namespace {

void check_slots(int count, const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(count >= 0 && count <= viewer_slots - 1);
    const char* text = reinterpret_cast<const char*>(data);
    const char* from = text; // the stored lines appear in the file in slot order
    for (int slot = 0; slot < viewer_slots; ++slot) {
        const char* line = text_viewer.lines[slot];
        const char* end = static_cast<const char*>(std::memchr(line, '\0', viewer_slot_width));
        FUZZ_CHECK(end != nullptr);
        // A read of 79 characters keeps 78; the slot's last two bytes stay 0.
        FUZZ_CHECK(end - line <= viewer_slot_width - 2);
        // Loading stops at the end of the file (the slot after the last read
        // stays blank) or with slot 700 filled.
        if (slot > count || (slot == count && count < viewer_slots - 1)) FUZZ_CHECK(end == line);
        const char* found = std::search(from, text + size, line, end);
        FUZZ_CHECK(found != text + size || end == line);
        if (end != line) from = found + (end - line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> copy;
    std::FILE* stream = fuzz::open_bytes(copy, data, size);
    FUZZ_CHECK(stream != nullptr);
    // A first file fills slots that the next one must not show.
    std::memset(text_viewer.lines, 'x', sizeof text_viewer.lines);
    blank_viewer_lines();
    int count = load_viewer_lines(stream);
    std::fclose(stream);
    check_slots(count, data, size);
    return 0;
}

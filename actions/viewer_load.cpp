#include "actions/viewer_load.h"

#include <cstring>

TextViewer text_viewer;

void blank_viewer_lines() {
    std::memset(text_viewer.lines, 0, sizeof text_viewer.lines);
}

// Each read takes at most 79 characters and stores all but its last: that is
// the newline of a line of up to 78 characters, and one character of any
// longer line or of a last line without a newline.
int load_viewer_lines(std::FILE* stream) {
    char buffer[viewer_slot_width];
    int i = 0;
    while (!std::feof(stream)) {
        std::memset(buffer, 0, sizeof buffer);
        if (std::fgets(buffer, sizeof buffer, stream) != nullptr) {
            std::size_t length = std::strlen(buffer);
            if (length > 0) std::memcpy(text_viewer.lines[i], buffer, length - 1);
        }
        if (i == viewer_slots - 1) break;
        ++i;
    }
    return i;
}

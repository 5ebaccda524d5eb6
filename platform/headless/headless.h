// The headless machine: keys from the key script, time from the virtual clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys/keyscript.h"

namespace headless {

// Reads and parses the key script of the machine file (headless only); a
// malformed script throws a Fault naming the script and the line.
void load_script();

// At a poll: types what is due into the type-ahead buffer and runs due
// directives. waiting: the poll may advance the clock to the next item.
// Ends the process with exit code 3 when the script has nothing left, and
// stops it (fault.h) at a snap that cannot be written.
void poll(bool waiting);
// Writes the page on view as an indexed PNG; throws a Fault (message only)
// when the file cannot be written.
void snap(const std::string& host_path);

// A picture to write as a PNG: palette-indexed (a byte a pixel) when it has
// a palette, else RGB (three bytes a pixel).
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> palette; // 0xRRGGBB per entry
};
// Throws a Fault (message only) when the file cannot be written.
void write_picture(const std::string& host_path, const Picture& picture);

// While a DOS program runs in DOSBox, its runner plays the script itself:
// the next item (nullptr at the script's end, which is then noted in the
// state), and the note that it was done.
const keyscript::Item* next_item();
void item_done();

} // namespace headless

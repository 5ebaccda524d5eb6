// The keys of a PC keyboard, one row each, as the machine's parts name
// them: the place (SDL2's scancode, the USB usage of the key), the key
// SDL 1.2 (and so DOSBox) gives that place on a US keyboard, DOSBox's name
// of the key in its mapper file, and the BIOS scan code of the key alone.
// The window's keys, the key script's and DOSBox's bindings are all read
// from this one table.
#pragma once

#include <cstdint>
#include <span>

namespace pc_keys {

struct PcKey {
    std::uint8_t place; // SDL2's SDL_Scancode (the USB usage)
    std::uint16_t key;  // SDL 1.2's SDLKey of the US key there
    const char* mapper; // DOSBox's name of it in the mapper file; nullptr for none
    std::uint8_t bios;  // the BIOS scan code of the key alone; 0 for none
};

std::span<const PcKey> table();

// The row of an SDL2 scancode, or of a BIOS scan code; nullptr for none.
const PcKey* at_place(int scancode);
const PcKey* with_bios_scan(int scan);

} // namespace pc_keys

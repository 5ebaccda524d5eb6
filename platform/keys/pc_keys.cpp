#include "platform/keys/pc_keys.h"

namespace pc_keys {

namespace {

// The SDL 1.2 keys are its SDL_keysym.h's and the places SDL2's
// SDL_scancode.h's (the unit tests compare them). Where two places give one
// key (the ISO keyboard's key by Enter, the second Menu code), only the
// first row carries the mapper name and the BIOS code. The ISO keyboard's
// extra keys are the US layout's keys there: the one beside Enter is
// backslash (it has the same PC scan code), the one beside left Shift "<".
constexpr PcKey keys[] = {
    {4, 97, "a", 30},            // A
    {5, 98, "b", 48},            // B
    {6, 99, "c", 46},            // C
    {7, 100, "d", 32},           // D
    {8, 101, "e", 18},           // E
    {9, 102, "f", 33},           // F
    {10, 103, "g", 34},          // G
    {11, 104, "h", 35},          // H
    {12, 105, "i", 23},          // I
    {13, 106, "j", 36},          // J
    {14, 107, "k", 37},          // K
    {15, 108, "l", 38},          // L
    {16, 109, "m", 50},          // M
    {17, 110, "n", 49},          // N
    {18, 111, "o", 24},          // O
    {19, 112, "p", 25},          // P
    {20, 113, "q", 16},          // Q
    {21, 114, "r", 19},          // R
    {22, 115, "s", 31},          // S
    {23, 116, "t", 20},          // T
    {24, 117, "u", 22},          // U
    {25, 118, "v", 47},          // V
    {26, 119, "w", 17},          // W
    {27, 120, "x", 45},          // X
    {28, 121, "y", 21},          // Y
    {29, 122, "z", 44},          // Z
    {30, 49, "1", 2},            // 1
    {31, 50, "2", 3},            // 2
    {32, 51, "3", 4},            // 3
    {33, 52, "4", 5},            // 4
    {34, 53, "5", 6},            // 5
    {35, 54, "6", 7},            // 6
    {36, 55, "7", 8},            // 7
    {37, 56, "8", 9},            // 8
    {38, 57, "9", 10},           // 9
    {39, 48, "0", 11},           // 0
    {40, 13, "enter", 28},       // Enter
    {41, 27, "esc", 1},          // Esc
    {42, 8, "bspace", 14},       // Backspace
    {43, 9, "tab", 15},          // Tab
    {44, 32, "space", 57},       // Space
    {45, 45, "minus", 12},       // -
    {46, 61, "equals", 13},      // =
    {47, 91, "lbracket", 26},    // [
    {48, 93, "rbracket", 27},    // ]
    {49, 92, "backslash", 43},   // Backslash
    {50, 92, nullptr, 0},        // the ISO key beside Enter
    {51, 59, "semicolon", 39},   // ;
    {52, 39, "quote", 40},       // '
    {53, 96, "grave", 41},       // `
    {54, 44, "comma", 51},       // ,
    {55, 46, "period", 52},      // .
    {56, 47, "slash", 53},       // /
    {100, 60, "lessthan", 86},   // ISO < beside left Shift
    {58, 282, "f1", 59},         // F1
    {59, 283, "f2", 60},         // F2
    {60, 284, "f3", 61},         // F3
    {61, 285, "f4", 62},         // F4
    {62, 286, "f5", 63},         // F5
    {63, 287, "f6", 64},         // F6
    {64, 288, "f7", 65},         // F7
    {65, 289, "f8", 66},         // F8
    {66, 290, "f9", 67},         // F9
    {67, 291, "f10", 68},        // F10
    {68, 292, "f11", 133},       // F11
    {69, 293, "f12", 134},       // F12
    {104, 294, nullptr, 0},      // F13
    {105, 295, nullptr, 0},      // F14
    {106, 296, nullptr, 0},      // F15
    {70, 316, "printscreen", 0}, // Print Screen
    {154, 317, nullptr, 0},      // SysRq
    {71, 302, "scrolllock", 0},  // Scroll Lock
    {72, 19, "pause", 0},        // Pause
    {73, 277, "insert", 82},     // Insert
    {74, 278, "home", 71},       // Home
    {75, 280, "pageup", 73},     // Page Up
    {76, 127, "delete", 83},     // Delete
    {77, 279, "end", 79},        // End
    {78, 281, "pagedown", 81},   // Page Down
    {79, 275, "right", 77},      // Right
    {80, 276, "left", 75},       // Left
    {81, 274, "down", 80},       // Down
    {82, 273, "up", 72},         // Up
    {83, 300, "numlock", 0},     // Num Lock
    {84, 267, "kp_divide", 0},   // Keypad /
    {85, 268, "kp_multiply", 0}, // Keypad *
    {86, 269, "kp_minus", 0},    // Keypad -
    {87, 270, "kp_plus", 0},     // Keypad +
    {88, 271, "kp_enter", 0},    // Keypad Enter
    {103, 272, nullptr, 0},      // Keypad =
    {99, 266, "kp_period", 0},   // Keypad .
    {98, 256, "kp_0", 0},        // Keypad 0
    {89, 257, "kp_1", 0},        // Keypad 1
    {90, 258, "kp_2", 0},        // Keypad 2
    {91, 259, "kp_3", 0},        // Keypad 3
    {92, 260, "kp_4", 0},        // Keypad 4
    {93, 261, "kp_5", 0},        // Keypad 5
    {94, 262, "kp_6", 0},        // Keypad 6
    {95, 263, "kp_7", 0},        // Keypad 7
    {96, 264, "kp_8", 0},        // Keypad 8
    {97, 265, "kp_9", 0},        // Keypad 9
    {57, 301, "capslock", 0},    // Caps Lock
    {225, 304, "lshift", 0},     // Left Shift
    {229, 303, "rshift", 0},     // Right Shift
    {224, 306, "lctrl", 0},      // Left Ctrl
    {228, 305, "rctrl", 0},      // Right Ctrl
    {226, 308, "lalt", 0},       // Left Alt
    {230, 307, "ralt", 0},       // Right Alt
    {227, 311, nullptr, 0},      // Left Windows
    {231, 312, nullptr, 0},      // Right Windows
    {101, 319, nullptr, 0},      // Menu
    {118, 319, nullptr, 0},      // Menu (second code)
    {117, 315, nullptr, 0},      // Help
    {122, 322, nullptr, 0},      // Undo
    {156, 12, nullptr, 0},       // Clear
    {102, 320, nullptr, 0},      // Power
};

} // namespace

std::span<const PcKey> table() {
    return keys;
}

const PcKey* at_place(int scancode) {
    for (const PcKey& key : keys)
        if (key.place == scancode) return &key;
    return nullptr;
}

const PcKey* with_bios_scan(int scan) {
    if (scan == 0) return nullptr;
    for (const PcKey& key : keys)
        if (key.bios == scan) return &key;
    return nullptr;
}

} // namespace pc_keys

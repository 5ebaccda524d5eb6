// Helpers of the popup and disk-error scenarios: colours that tell the
// strip's parts apart, and the letters and choices where the strips draw them.
#pragma once

#include <string>

#include "tests/scenario/browser_scenario.h"

namespace popup_scenario {

using namespace browser_scenario;

// Yellow text on a blue bar: neither is the border's 8 nor the box's 0.
inline constexpr int text = 14, bar = 1;

inline int letter_x(int drive) {
    return 180 + 11 * drive;
} // A at 180, Z at 455
inline int choice_x(int choice) {
    return 208 + 40 * choice;
} // exe at 208, *.* at 408

// Two snaps are the same picture, or where they first differ.
inline std::string same_picture(const scenario::Snap& a, const scenario::Snap& b) {
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y))
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       std::to_string(b.at(x, y)) + ", was " + std::to_string(a.at(x, y));
    return "";
}

// The snaps agree everywhere outside the rectangle.
inline std::string same_outside(const scenario::Snap& a, const scenario::Snap& b, int left, int top,
                                int right, int bottom) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool inside = x >= left && x <= right && y >= top && y <= bottom;
            if (!inside && a.at(x, y) != b.at(x, y))
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") changed";
        }
    return "";
}

// The title's directory, centred on x = 320, in the text colour on the bar.
inline std::string title_is(const scenario::Snap& s, const std::string& dir, int ink = text,
                            int paper = bar) {
    return text_at(s, 320 - 4 * int(dir.size()), 8, dir, ink, paper);
}

} // namespace popup_scenario

#include "browser/filter_selector.h"

#include <cstdint>
#include <cstring>

#include "browser/catalogue.h"
#include "browser/popup_area.h"
#include "browser/screen.h"
#include "control/keys.h"
#include "control/settings.h"
#include "control/strip_choices.h"
#include "platform/dos.h"
#include "platform/gfx.h"

namespace {

constexpr int strip_left = 190, strip_top = 319, strip_right = 450, strip_bottom = 332;
constexpr int choice_y = 322;
constexpr int box_top = 321, box_bottom = 330;
constexpr int all_files_choice = extension_count - 1; // "*.*" is a pattern already

// After toupper: e and E.
constexpr int key_close = 'E';

// The choice the filter holds when the strip opens: the last of the six
// texts found in it, or none (a damaged or hand-edited filter).
struct CurrentChoice {
    bool found;
    int index;
    char text[4];
};

int choice_x(int choice) {
    return 208 + 40 * choice;
}

void draw_choice_box(int choice, int fill) {
    int x = choice_x(choice);
    gfx::setfillstyle(gfx::SOLID_FILL, fill);
    gfx::bar(x - 4, box_top, x + 26, box_bottom);
    gfx::outtextxy(x, choice_y, extension_choices[choice]);
}

CurrentChoice draw_strip() {
    draw_strip_frame(strip_left, strip_top, strip_right, strip_bottom);
    CurrentChoice current{false, 0, ""};
    for (int choice = 0; choice < extension_count; ++choice) {
        gfx::outtextxy(choice_x(choice), choice_y, extension_choices[choice]);
        if (std::strstr(settings.filter, extension_choices[choice]) != nullptr) {
            current = {true, choice, ""};
            std::strcpy(current.text, extension_choices[choice]);
        }
    }
    return current;
}

// "*." and the three letters, or "*.*" as it stands.
void set_filter(int choice) {
    std::strcpy(settings.filter, extension_choices[choice]);
    if (choice == all_files_choice) return;
    char pattern[filter_size];
    std::strcpy(pattern, "*.");
    std::strcat(pattern, settings.filter);
    std::strcpy(settings.filter, pattern);
}

} // namespace

void select_filter() {
    void* area = save_popup_area(strip_left, strip_top, strip_right, strip_bottom);
    CurrentChoice current = draw_strip();
    std::int16_t filter_cursor = static_cast<std::int16_t>(current.index);
    draw_choice_box(filter_cursor, strip_highlight_colour);
    flush_keys();
    bool chosen = choose_in_strip(filter_cursor, key_close, all_files_choice, draw_choice_box);
    // No flush: keys typed behind the closing key are the main loop's. The
    // area is freed before the rebuild, which a disk error may abandon.
    restore_popup_area(strip_left, strip_top, area);
    if (!chosen) return;
    if (current.found && std::strstr(extension_choices[filter_cursor], current.text) != nullptr)
        return;
    set_filter(filter_cursor);
    write_settings(0);
    build_catalogue();
    redraw_browser();
}

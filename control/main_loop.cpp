#include "control/main_loop.h"

#include <cstdint>

#include "actions/help.h"
#include "actions/open.h"
#include "actions/screen_saver.h"
#include "actions/shell.h"
#include "browser/catalogue.h"
#include "browser/cursor.h"
#include "browser/drive_selector.h"
#include "browser/filter_selector.h"
#include "browser/screen.h"
#include "control/keys.h"
#include "control/quit.h"
#include "control/settings.h"
#include "platform/dos.h"
#if ROAMER_CHECKING
#include "control/invariants.h"
#endif

namespace {

void full_redraw() {
    redraw_browser();
}

// Each help page is drawn over the browser before the page is shown.
void show_help_page(int page) {
    draw_browser(0);
    if (page == 1)
        draw_help_page_1(settings.text_colour, settings.bar_colour);
    else
        draw_help_page_2(settings.text_colour, settings.bar_colour);
    show_browser();
    wait_key();
}

void show_help() {
    show_help_page(1);
    show_help_page(2);
    full_redraw();
}

// 0 to 15 and round again; a damaged file's larger value starts over at 0.
void cycle_colour(std::int16_t& colour) {
    colour = colour >= 15 ? 0 : static_cast<std::int16_t>(colour + 1);
    full_redraw();
}

void toggle_hidden() {
    settings.show_hidden = settings.show_hidden == 1 ? 0 : 1;
    build_catalogue();
    full_redraw();
}

void refresh() {
    build_catalogue();
    full_redraw();
}

void screen_saver() {
    run_screen_saver();
    flush_keys(); // the key that ended it does nothing else
    full_redraw();
}

// One byte at a time: an extended key's 0 matches nothing and its scan code
// acts as the character of the same value.
void dispatch_key(int key) {
    switch (key) {
    case 13: open_selected(); break;
    case 27:
        quit_prompt(settings.text_colour, settings.bar_colour, saved_text_info.attribute);
        break;
    case 59: show_help(); break;                              // F1, ';'
    case 63: cycle_colour(settings.text_colour); break;       // F5, '?'
    case 64: cycle_colour(settings.bar_colour); break;        // F6, '@'
    case 65: cycle_colour(settings.background_colour); break; // F7, 'A'
    case 67: shell_to_dos(); break;                           // F9, 'C'
    case 72: cursor_up(); break;                              // Up, 'H'
    case 73: page_up(); break;                                // PgUp, 'I'
    case 75: cursor_left(); break;                            // Left, 'K'
    case 77: cursor_right(); break;                           // Right, 'M'
    case 80: cursor_down(); break;                            // Down, 'P'
    case 81: page_down(); break;                              // PgDn, 'Q'
    case 100: select_drive(); break;                          // 'd'
    case 101: select_filter(); break;                         // 'e'
    case 104: toggle_hidden(); break;                         // 'h'
    case 114: refresh(); break;                               // 'r'
    case 115: screen_saver(); break;                          // 's'
    default: break;
    }
}

} // namespace

void run_main_loop() {
    for (;;) {
        // Caps Lock off, so the letter keys arrive in lower case.
        dos::poke(0x40, 0x17, 0x0080);
        // This loop does not spin: a kbhit with nothing drawn and no delay
        // since the last one sleeps until a key comes (headless, the clock
        // moves on to the script's next key). Work added here that polls
        // without drawing or waiting, palette cycling say, would freeze
        // until a key: it must draw, or delay between its steps.
        if (!dos::kbhit()) continue;
        dispatch_key(dos::getch());
#if ROAMER_CHECKING
        check_invariants();
#endif
    }
}

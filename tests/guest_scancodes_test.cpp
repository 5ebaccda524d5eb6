// The window's keys as DOSBox's SDL 1.2 knows them, checked against SDL
// 1.2's own header: the US key at each place, the modifiers held, and the
// releases of the keys still held.
#include <gtest/gtest.h>

// SDL2's scancodes and SDL 1.2's keys have no name in common; SDL2's key
// codes and modifiers (SDL_keycode.h) would clash with SDL 1.2's.
#include <SDL/SDL_keysym.h>
#include <SDL2/SDL_scancode.h>

#include <map>

#include "platform/screen_process/guest_scancodes.h"

namespace {

using screen_process::HeldKeys;
using screen_process::Locks;
using screen_process::us_key_at;

// Every place that has a key; every other scancode has none.
const std::map<int, SDLKey> us_keys = {
    {SDL_SCANCODE_A, SDLK_a},
    {SDL_SCANCODE_B, SDLK_b},
    {SDL_SCANCODE_C, SDLK_c},
    {SDL_SCANCODE_D, SDLK_d},
    {SDL_SCANCODE_E, SDLK_e},
    {SDL_SCANCODE_F, SDLK_f},
    {SDL_SCANCODE_G, SDLK_g},
    {SDL_SCANCODE_H, SDLK_h},
    {SDL_SCANCODE_I, SDLK_i},
    {SDL_SCANCODE_J, SDLK_j},
    {SDL_SCANCODE_K, SDLK_k},
    {SDL_SCANCODE_L, SDLK_l},
    {SDL_SCANCODE_M, SDLK_m},
    {SDL_SCANCODE_N, SDLK_n},
    {SDL_SCANCODE_O, SDLK_o},
    {SDL_SCANCODE_P, SDLK_p},
    {SDL_SCANCODE_Q, SDLK_q},
    {SDL_SCANCODE_R, SDLK_r},
    {SDL_SCANCODE_S, SDLK_s},
    {SDL_SCANCODE_T, SDLK_t},
    {SDL_SCANCODE_U, SDLK_u},
    {SDL_SCANCODE_V, SDLK_v},
    {SDL_SCANCODE_W, SDLK_w},
    {SDL_SCANCODE_X, SDLK_x},
    {SDL_SCANCODE_Y, SDLK_y},
    {SDL_SCANCODE_Z, SDLK_z},
    {SDL_SCANCODE_1, SDLK_1},
    {SDL_SCANCODE_2, SDLK_2},
    {SDL_SCANCODE_3, SDLK_3},
    {SDL_SCANCODE_4, SDLK_4},
    {SDL_SCANCODE_5, SDLK_5},
    {SDL_SCANCODE_6, SDLK_6},
    {SDL_SCANCODE_7, SDLK_7},
    {SDL_SCANCODE_8, SDLK_8},
    {SDL_SCANCODE_9, SDLK_9},
    {SDL_SCANCODE_0, SDLK_0},
    {SDL_SCANCODE_RETURN, SDLK_RETURN},
    {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
    {SDL_SCANCODE_TAB, SDLK_TAB},
    {SDL_SCANCODE_SPACE, SDLK_SPACE},
    {SDL_SCANCODE_MINUS, SDLK_MINUS},
    {SDL_SCANCODE_EQUALS, SDLK_EQUALS},
    {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET},
    {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, SDLK_BACKSLASH},
    {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE},
    {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE},
    {SDL_SCANCODE_COMMA, SDLK_COMMA},
    {SDL_SCANCODE_PERIOD, SDLK_PERIOD},
    {SDL_SCANCODE_SLASH, SDLK_SLASH},
    {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS},
    {SDL_SCANCODE_F1, SDLK_F1},
    {SDL_SCANCODE_F2, SDLK_F2},
    {SDL_SCANCODE_F3, SDLK_F3},
    {SDL_SCANCODE_F4, SDLK_F4},
    {SDL_SCANCODE_F5, SDLK_F5},
    {SDL_SCANCODE_F6, SDLK_F6},
    {SDL_SCANCODE_F7, SDLK_F7},
    {SDL_SCANCODE_F8, SDLK_F8},
    {SDL_SCANCODE_F9, SDLK_F9},
    {SDL_SCANCODE_F10, SDLK_F10},
    {SDL_SCANCODE_F11, SDLK_F11},
    {SDL_SCANCODE_F12, SDLK_F12},
    {SDL_SCANCODE_F13, SDLK_F13},
    {SDL_SCANCODE_F14, SDLK_F14},
    {SDL_SCANCODE_F15, SDLK_F15},
    {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINT},
    {SDL_SCANCODE_SYSREQ, SDLK_SYSREQ},
    {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLOCK},
    {SDL_SCANCODE_PAUSE, SDLK_PAUSE},
    {SDL_SCANCODE_INSERT, SDLK_INSERT},
    {SDL_SCANCODE_HOME, SDLK_HOME},
    {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
    {SDL_SCANCODE_DELETE, SDLK_DELETE},
    {SDL_SCANCODE_END, SDLK_END},
    {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {SDL_SCANCODE_LEFT, SDLK_LEFT},
    {SDL_SCANCODE_DOWN, SDLK_DOWN},
    {SDL_SCANCODE_UP, SDLK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS},
    {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS},
    {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER},
    {SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS},
    {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD},
    {SDL_SCANCODE_KP_0, SDLK_KP0},
    {SDL_SCANCODE_KP_1, SDLK_KP1},
    {SDL_SCANCODE_KP_2, SDLK_KP2},
    {SDL_SCANCODE_KP_3, SDLK_KP3},
    {SDL_SCANCODE_KP_4, SDLK_KP4},
    {SDL_SCANCODE_KP_5, SDLK_KP5},
    {SDL_SCANCODE_KP_6, SDLK_KP6},
    {SDL_SCANCODE_KP_7, SDLK_KP7},
    {SDL_SCANCODE_KP_8, SDLK_KP8},
    {SDL_SCANCODE_KP_9, SDLK_KP9},
    {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK},
    {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
    {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT},
    {SDL_SCANCODE_LCTRL, SDLK_LCTRL},
    {SDL_SCANCODE_RCTRL, SDLK_RCTRL},
    {SDL_SCANCODE_LALT, SDLK_LALT},
    {SDL_SCANCODE_RALT, SDLK_RALT},
    {SDL_SCANCODE_LGUI, SDLK_LSUPER},
    {SDL_SCANCODE_RGUI, SDLK_RSUPER},
    {SDL_SCANCODE_APPLICATION, SDLK_MENU},
    {SDL_SCANCODE_MENU, SDLK_MENU},
    {SDL_SCANCODE_HELP, SDLK_HELP},
    {SDL_SCANCODE_UNDO, SDLK_UNDO},
    {SDL_SCANCODE_CLEAR, SDLK_CLEAR},
    {SDL_SCANCODE_POWER, SDLK_POWER},
};

// us_keys is checked in both directions: a listed place must give its key and an unlisted one 0. A
// key added to us_key_at therefore needs its row in the table too. Two places may share a key, as
// BACKSLASH and NONUSHASH do, so a place cannot be found back from its key.
TEST(GuestScancodes, EachPlaceIsTheUsKeyOfSdl12) {
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        auto expected = us_keys.find(scancode);
        // The end of the map must be ruled out before second is read. The 0 expected for a place
        // without a key is also SDLK_UNKNOWN's value.
        EXPECT_EQ(us_key_at(scancode), expected == us_keys.end() ? 0 : expected->second)
            << "scancode " << scancode;
    }
}

// A button without a counterpart gives 0. SDL2's 6 is such a one: it must not pass through
// unchanged, or it would arrive as SDL 1.2's first side button.
TEST(GuestScancodes, MouseButtonsAreSdl12s) {
    // SDL 1.2 (SDL_mouse.h): left 1, middle 2, right 3, wheel 4 and 5, the
    // side buttons 6 and 7; SDL2 numbers its side buttons 4 and 5.
    struct Case {
        std::uint8_t sdl2, sdl12;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 7}, {0, 0}, {6, 0}, {255, 0}};
    // The plus turns the uint8_t into an int, so that a failure prints a number and not a
    // character.
    for (const Case& c : cases) EXPECT_EQ(screen_process::guest_button(c.sdl2), c.sdl12) << +c.sdl2;
}

// One key going down or up, with the event that must come of it.
struct Step {
    bool down;
    SDL_Scancode scancode;
    SDLKey key;   // the event's key; SDLK_UNKNOWN: no event
    unsigned mod; // the event's modifiers
};

// One HeldKeys lives through all the steps, so each expected mod depends on the steps before it
// and their order matters. The locks stay the same for the whole run.
void play(const std::vector<Step>& steps, Locks locks) {
    HeldKeys held;
    for (const Step& step : steps) {
        // Called for steps that expect no event as well, since such a step must also leave the
        // later ones undisturbed.
        auto event =
            step.down ? held.press(step.scancode, locks) : held.release(step.scancode, locks);
        // The checks sit in a helper shared by several runs, so their line alone would not tell
        // which step failed.
        SCOPED_TRACE(testing::Message() << "scancode " << step.scancode);
        // Such a step's mod is not looked at, and the event must not be read, as there is none.
        if (step.key == SDLK_UNKNOWN) {
            EXPECT_FALSE(event);
            continue;
        }
        // Inside this helper a failed ASSERT returns from play only; the calling test goes on with
        // its next run.
        ASSERT_TRUE(event);
        EXPECT_EQ(event->type, step.down ? GUEST_KEY_DOWN : GUEST_KEY_UP);
        EXPECT_EQ(event->key, step.key);
        // Compared whole, so a bit too many fails as much as a missing one.
        EXPECT_EQ(event->modifiers, step.mod);
    }
}

// The first run builds up the modifiers step by step: Shift down gives KMOD_LSHIFT, right Ctrl
// adds KMOD_RCTRL, and Shift's release leaves KMOD_RCTRL alone. Left and right are separate bits,
// and KMOD_CTRL is both of them, hence its use once left Ctrl joins the right one. The last step
// shows that LGUI gives an event but adds no modifier bit.
TEST(GuestScancodes, EventsCarryTheModifiersHeldAsSdl12Has) {
    // A modifier counts in its own press, no longer in its own release.
    play({{true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT},
          {true, SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT},
          {true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_LSHIFT | KMOD_RCTRL},
          {false, SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT | KMOD_RCTRL},
          {false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RCTRL},
          {true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RCTRL | KMOD_RSHIFT},
          {true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_CTRL | KMOD_RSHIFT},
          {true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_CTRL | KMOD_RSHIFT | KMOD_LALT},
          {true, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_CTRL | KMOD_RSHIFT | KMOD_ALT},
          {true, SDL_SCANCODE_LGUI, SDLK_LSUPER, KMOD_CTRL | KMOD_RSHIFT | KMOD_ALT}},
         {});
    // The locks as the desktop has them; a release of a key never pressed
    // here, or a place without a key, gives nothing.
    play({{true, SDL_SCANCODE_KP_7, SDLK_KP7, KMOD_NUM | KMOD_CAPS},
          {false, SDL_SCANCODE_Q, SDLK_UNKNOWN, 0},
          {true, SDL_SCANCODE_INTERNATIONAL1, SDLK_UNKNOWN, 0},
          {false, SDL_SCANCODE_KP_7, SDLK_KP7, KMOD_NUM | KMOD_CAPS}},
         {true, true});
}

// release_all gives one release for each key still down and forgets them all. Up, already let go
// of, must not appear among them.
TEST(GuestScancodes, EveryKeyStillHeldIsReleasedOnce) {
    HeldKeys held;
    held.press(SDL_SCANCODE_LCTRL, {});
    held.press(SDL_SCANCODE_A, {});
    // The second press must not count as a second hold: A is released once below.
    held.press(SDL_SCANCODE_A, {}); // a press again without its release between
    held.press(SDL_SCANCODE_UP, {});
    held.release(SDL_SCANCODE_UP, {});
    // The presses were made with no lock on, yet the releases carry KMOD_CAPS: the locks come from
    // this call and are not remembered from the press.
    std::vector<guest_event> releases = held.release_all({false, true});
    // Guards the indexing below.
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].type, GUEST_KEY_UP);
    EXPECT_EQ(releases[0].key, SDLK_a);
    // A was pressed after Ctrl but is released before it, so Ctrl still counts here. The releases
    // are events in sequence, each with the modifiers left at its point.
    EXPECT_EQ(releases[0].modifiers, KMOD_LCTRL | KMOD_CAPS);
    EXPECT_EQ(releases[1].key, SDLK_LCTRL);
    // Ctrl's own bit is gone in its own release, the same rule as for a single release; only the
    // lock remains.
    EXPECT_EQ(releases[1].modifiers, KMOD_CAPS);
    // Nothing is held any more, so calling it twice in a row sends no key up a second time.
    EXPECT_TRUE(held.release_all({}).empty());
    // When the real release of such a key arrives later, it gives no event.
    EXPECT_FALSE(held.release(SDL_SCANCODE_A, {})) << "a key let go of is let go of again";
}

} // namespace

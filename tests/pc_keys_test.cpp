// The one table of a PC keyboard's keys: what the window, the key script
// and DOSBox's bindings read from it must be unambiguous. (Each column's
// values are checked against SDL's own headers where they are used:
// guest_scancodes_test, guest_keys_test, dosbox_test.)
#include "platform/keys/pc_keys.h"

#include <gtest/gtest.h>

#include <SDL/SDL_keysym.h>
#include <SDL2/SDL_scancode.h>

#include <set>
#include <string>

namespace {

TEST(PcKeys, NoPlaceMapperNameOrBiosCodeIsGivenTwice) {
    std::set<int> places, bios;
    std::set<std::string> names;
    for (const pc_keys::PcKey& key : pc_keys::table()) {
        EXPECT_TRUE(places.insert(key.place).second) << "place " << int{key.place};
        EXPECT_TRUE(!key.mapper || names.insert(key.mapper).second) << key.mapper;
        EXPECT_TRUE(!key.bios || bios.insert(key.bios).second) << "scan " << int{key.bios};
    }
}

// DOSBox must have a binding for every key the BIOS has a code for, or a
// script key that reaches the program through it would be lost.
TEST(PcKeys, EveryKeyWithABiosCodeIsBoundInDosbox) {
    for (const pc_keys::PcKey& key : pc_keys::table())
        EXPECT_TRUE(!key.bios || key.mapper) << "scan " << int{key.bios};
}

TEST(PcKeys, LooksUpByPlaceAndByBiosCode) {
    struct Case {
        int place, bios;
        int key;
    };
    // F1 is scan code 3Bh (59); F11 and F12 are 85h and 86h (133, 134) on
    // the BIOS of a 101-key keyboard; the ISO key beside left Shift is 56h.
    const Case cases[] = {
        {SDL_SCANCODE_F1, 59, SDLK_F1},     {SDL_SCANCODE_F11, 133, SDLK_F11},
        {SDL_SCANCODE_F12, 134, SDLK_F12},  {SDL_SCANCODE_NONUSBACKSLASH, 86, SDLK_LESS},
        {SDL_SCANCODE_HOME, 71, SDLK_HOME}, // not the keypad's 7, which shares 71
    };
    for (const Case& c : cases) {
        ASSERT_NE(pc_keys::at_place(c.place), nullptr) << c.place;
        EXPECT_EQ(pc_keys::at_place(c.place)->key, c.key) << c.place;
        ASSERT_NE(pc_keys::with_bios_scan(c.bios), nullptr) << c.bios;
        EXPECT_EQ(pc_keys::with_bios_scan(c.bios)->key, c.key) << c.bios;
    }
    EXPECT_EQ(pc_keys::at_place(SDL_SCANCODE_UNKNOWN), nullptr);
    EXPECT_EQ(pc_keys::with_bios_scan(0), nullptr);
}

} // namespace

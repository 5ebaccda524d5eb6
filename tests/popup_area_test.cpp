// The screen under a popup strip: kept in far memory and put back, or, when
// far memory is short, the browser drawn again in full.
#include "browser/popup_area.h"
// Ahead of the host headers, whose S_IWRITE macro the DOS names would meet.
#include "control/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "browser/list_view.h"
#include "browser/screen.h"
#include "platform/dos_calls.h"
#include "platform/gfx.h"
#include "platform/gfx/internal.h"
#include "platform/gfx/view.h"
#include "platform/session/machine.h"

namespace {

// The drive strip's area.
constexpr int left = 169, top = 319, right = 471, bottom = 332;

class PopupArea : public ::testing::Test {
  protected:
    void SetUp() override {
        gfx::internal::DriverData driver;
        ASSERT_EQ(gfx::internal::read_driver_file(ROAMER_DIR "/EGAVGA.BGI", driver), gfx::grOk);
        gfx::internal::start_framebuffer(driver);
        saved_memory = machine::config.memory;
        list_view = {1, 0, 1, 12, 30, 1}; // nothing listed; the next redraw on page 1
        settings.text_colour = 10;
        settings.bar_colour = 8;
        gfx::setactivepage(0);
        gfx::setvisualpage(0);
    }
    void TearDown() override { machine::config.memory = saved_memory; }

    std::vector<std::uint8_t> page(int number) {
        const std::uint8_t* pixels = gfx::page_pixels(number);
        return {pixels, pixels + gfx::screen_width * gfx::screen_height};
    }
    // Something to save, then the strip drawn over it.
    void picture_then_strip() {
        for (int colour = 1; colour < 16; ++colour) {
            gfx::setcolor(colour);
            gfx::line(0, colour * 20, 639, 349 - colour * 20);
        }
        under = page(0);
    }
    // On both pages, so a redraw on either must paint over it.
    void strip() {
        gfx::setfillstyle(gfx::SOLID_FILL, 4);
        for (int number : {1, 0}) {
            gfx::setactivepage(number);
            gfx::bar(left, top, right, bottom);
        }
    }
    unsigned long saved_memory = 0;
    std::vector<std::uint8_t> under;
};

TEST_F(PopupArea, PutsTheScreenBackAndFreesTheArea) {
    machine::config.memory = 600000;
    unsigned long free_before = dos::farcoreleft();
    picture_then_strip();
    void* area = save_popup_area(left, top, right, bottom);
    ASSERT_NE(area, nullptr);
    EXPECT_LT(dos::farcoreleft(), free_before);
    strip();
    restore_popup_area(left, top, area);
    EXPECT_EQ(page(0), under);
    EXPECT_EQ(dos::farcoreleft(), free_before);
    EXPECT_EQ(list_view.page, 1); // no redraw
}

TEST_F(PopupArea, WithoutFarMemoryTheBrowserIsRedrawnInFull) {
    // 303 x 14 pixels do not fit in 100 bytes.
    machine::config.memory = 100;
    picture_then_strip();
    EXPECT_EQ(save_popup_area(left, top, right, bottom), nullptr);
    EXPECT_EQ(dos::farcoreleft(), 100u);
    strip();
    restore_popup_area(left, top, nullptr);
    // The redraw drew page 1 and shows it: over rows 319 to 331 the empty
    // list area (colour 0), on row 332 the status bar in the bar colour.
    EXPECT_EQ(gfx::visual_page(), 1);
    EXPECT_EQ(list_view.page, 0);
    for (int x = left; x <= right; ++x) {
        for (int y = top; y < bottom; ++y)
            ASSERT_EQ(gfx::getpixel_on_page(1, x, y), 0) << x << "," << y;
        ASSERT_EQ(gfx::getpixel_on_page(1, x, bottom), 8) << x;
    }
}

} // namespace

namespace {

// What a key byte does in a strip of three items (0 to 2) that 'D' closes.
TEST(StripKey, EachByteAfterToupper) {
    struct Case {
        int key, cursor;
        StripKey expected;
    } cases[] = {
        {13, 1, StripKey::choose}, // Enter
        {27, 1, StripKey::close},  // Esc
        {'D', 1, StripKey::close}, // d, D, F10 (scan code 68)
        {'K', 1, StripKey::left},  // Left's scan code, k, K
        {'K', 0, StripKey::none},  // already on the first item
        {'M', 1, StripKey::right}, // Right's scan code, m, M
        {'M', 2, StripKey::none},  // already on the last item
        {0, 1, StripKey::none},    // the 0 that leads an extended key
        {'E', 1, StripKey::none},  // another strip's closing key
    };
    for (const Case& c : cases)
        EXPECT_EQ(strip_key(c.key, 'D', c.cursor, 2), c.expected) << c.key << " at " << c.cursor;
}

} // namespace

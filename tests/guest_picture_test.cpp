// The changed bounds of the guest picture: the library widens them with
// each rectangle DOSBox updates, the screen takes them and leaves none.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/display/guest_picture.h"

// Beside the C struct, where the checks find them.
static bool operator==(const guest_bounds& a, const guest_bounds& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const guest_bounds& b) {
    return out << "{" << b.left << "," << b.top << " to " << b.right << "," << b.bottom << "}";
}

namespace {

constexpr guest_bounds none{0, 0, 0, 0};

TEST(GuestBounds, ARectangleIsClippedToThePicture) {
    struct Case {
        const char* name;
        long x, y, w, h;
        guest_bounds clipped;
    } cases[] = {
        {"inside", 10, 20, 30, 40, {10, 20, 40, 60}},
        {"the whole picture", 0, 0, 320, 200, {0, 0, 320, 200}},
        {"over the left and top edges", -5, -8, 10, 10, {0, 0, 5, 2}},
        {"over the right and bottom edges", 300, 190, 50, 50, {300, 190, 320, 200}},
        {"larger than the picture", -100, -100, 1000, 1000, {0, 0, 320, 200}},
        {"right of it", 320, 0, 10, 10, none},
        {"below it", 0, 200, 10, 10, none},
        {"left of it", -10, 0, 10, 10, none},
        {"no width", 10, 10, 0, 10, none},
        {"a negative height", 10, 10, 10, -3, none},
        // SDL_UpdateRect's 0, 0, 0, 0 means the whole surface, but the
        // library says so itself: here it is nothing.
        {"all zero", 0, 0, 0, 0, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guest_bounds_clip(c.x, c.y, c.w, c.h, 320, 200), c.clipped) << c.name;
}

TEST(GuestBounds, TheUnionHoldsBothAndAnEmptySideAddsNothing) {
    struct Case {
        const char* name;
        guest_bounds a, b, both;
    } cases[] = {
        {"overlapping", {10, 10, 50, 50}, {30, 0, 60, 20}, {10, 0, 60, 50}},
        {"apart", {0, 0, 1, 1}, {300, 190, 320, 200}, {0, 0, 320, 200}},
        {"one inside the other", {0, 0, 100, 100}, {10, 10, 20, 20}, {0, 0, 100, 100}},
        {"empty first", none, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {"empty second", {5, 6, 7, 8}, none, {5, 6, 7, 8}},
        // Empty bounds anywhere are no pixel: they do not pull the union
        // towards their corner.
        {"empty away from the origin", {200, 100, 200, 150}, {5, 6, 7, 8}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guest_bounds_union(c.a, c.b), c.both) << c.name;
        EXPECT_EQ(guest_bounds_union(c.b, c.a), c.both) << c.name << ", the other way";
    }
}

TEST(GuestBounds, AWordHoldsTheBoundsAndZeroIsEmpty) {
    guest_bounds largest{0, 0, GUEST_MAX_WIDTH, GUEST_MAX_HEIGHT}, corner{1023, 767, 1024, 768};
    for (guest_bounds b : {largest, corner, guest_bounds{1, 2, 3, 4}})
        EXPECT_EQ(guest_bounds_of(guest_bounds_word(b)), b);
    EXPECT_EQ(guest_bounds_word(guest_bounds{9, 9, 9, 20}), 0u) << "no width";
    EXPECT_TRUE(guest_bounds_empty(guest_bounds_of(0)));
}

TEST(GuestBounds, WideningAccumulatesUntilTheScreenTakesThemAndLeavesNone) {
    uint64_t changed = 0;
    EXPECT_EQ(guest_take_changed(&changed), none) << "nothing changed yet";

    guest_widen_changed(&changed, guest_bounds{10, 10, 20, 20});
    guest_widen_changed(&changed, none); // adds nothing
    guest_widen_changed(&changed, guest_bounds{100, 5, 110, 15});
    EXPECT_EQ(guest_take_changed(&changed), (guest_bounds{10, 5, 110, 20}));
    EXPECT_EQ(guest_take_changed(&changed), none) << "taken twice";

    // After a take the next frame's bounds start afresh.
    guest_widen_changed(&changed, guest_bounds{300, 190, 320, 200});
    EXPECT_EQ(guest_take_changed(&changed), (guest_bounds{300, 190, 320, 200}));
}

} // namespace

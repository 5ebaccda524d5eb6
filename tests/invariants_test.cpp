/*
 * Drives the invariant checker over the global catalogue, list view and disk error state. Each
 * test builds a consistent state with set_state, may spoil a single field, then reads the verdict
 * as text through broken() or as an abort through check_invariants(). The globals keep their
 * values between tests, so a test must call set_state before it checks anything.
 */
#include "control/invariants.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/catalogue.h"
#include "browser/list_view.h"
#include "browser/screen.h"
#include "diskerror/drive_probe.h"

namespace {

// A consistent state: `total` listed, the screen at `first`, slot
// `selected` highlighted in its cell (column k / 20, row k % 20).
void set_state(int total, int first, int selected) {
    catalogue.total = static_cast<std::int16_t>(total);
    // The last screen is clipped: first 201 of 250 gives 250, not 300. With total 0, last is 0 and
    // lies below first.
    int last = first + 99 < total ? first + 99 : total;
    int k = selected - first;
    list_view = {static_cast<std::int16_t>(first),
                 static_cast<std::int16_t>(last),
                 static_cast<std::int16_t>(selected),
                 static_cast<std::int16_t>(12 + 130 * (k / 20)),
                 static_cast<std::int16_t>(30 + 15 * (k % 20)),
                 1};
    disk_error = {0, 0, 2, 2};
}

std::string broken() {
    // Null means that all invariants hold; a std::string must not be built from null, so it
    // becomes "".
    const char* text = broken_invariant();
    return text ? text : "";
}

TEST(Invariants, HoldOnConsistentStates) {
    struct Case {
        int total, first, selected;
    };
    // Nothing listed (last 0, the highlight on first), a partial screen, the
    // last of five screens (401..460), the cell of slot 100 (column 5, row 20).
    const Case cases[] = {{0, 1, 1}, {37, 1, 37}, {460, 401, 460}, {460, 1, 100}, {250, 201, 201}};
    for (const Case& c : cases) {
        set_state(c.total, c.first, c.selected);
        EXPECT_EQ(broken(), "") << c.total << " " << c.first << " " << c.selected;
    }
    list_view.page = 0;
    disk_error = {1, 1, 0, 2};
    EXPECT_EQ(broken(), "");
}

TEST(Invariants, NameTheFirstOneBroken) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this pointer type; they reach the state through the
        // globals.
        void (*spoil)();
        const char* message;
    };
    // One spoiled field can break several rules, so these cases also pin the order of checking.
    // First 51 makes last 200 wrong too (min(150, 250) is 150), yet first must be named.
    const Case cases[] = {
        {"total beyond the table", [] { catalogue.total = 461; }, "total 461"},
        {"first between screens", [] { list_view.first = 51; }, "first 51"},
        {"first past slot 460", [] { list_view.first = 501; }, "first 501"},
        {"last short of its screen", [] { list_view.last = 99; },
         "last 99 is not min(first 101 + 99, total 250)"},
        {"selected before first", [] { list_view.selected = 100; },
         "selected 100 is outside first 101..last 200"},
        {"selected after last", [] { list_view.selected = 201; }, "selected 201 is outside"},
        // Slot 121 is k = 20: column 2, row 1, so (142, 30); one row down is wrong.
        {"cursor a row off", [] { list_view.cursor_y = 45; },
         "cursor (142, 45) is not at (142, 30)"},
        {"cursor a column off", [] { list_view.cursor_x = 12; },
         "cursor (12, 30) is not at (142, 30)"},
        {"page 2", [] { list_view.page = 2; }, "page 2"},
        {"abort flag 2", [] { disk_error.abort_flag = 2; }, "abort 2"},
        {"fail flag -1", [] { disk_error.fail_flag = -1; }, "fail -1"},
    };
    // The state is rebuilt for each case so that no earlier spoiling leaks in.
    for (const Case& c : cases) {
        set_state(250, 101, 121);
        c.spoil();
        EXPECT_NE(broken().find(c.message), std::string::npos) << c.what << ": " << broken();
    }
    set_state(0, 1, 1);
    list_view.selected = 2;
    EXPECT_NE(broken().find("nothing listed but selected 2"), std::string::npos) << broken();
}

// EXPECT_DEATH runs its statement in a child process, so the abort does not end the test run.
TEST(InvariantsDeathTest, CheckAbortsWithTheMessage) {
    set_state(250, 101, 121);
    check_invariants(); // returns when all hold
    list_view.page = 7;
    EXPECT_DEATH(check_invariants(), "ROAMER invariant broken: page 7 is not 0 or 1");
}

} // namespace

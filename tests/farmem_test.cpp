// Far memory drawn against the machine file's budget.
#include "platform/dos/farmem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos_calls.h"
#include "platform/session/machine.h"

namespace {

// Checks that far memory is counted against one budget, machine::config.memory. Each test starts
// at 1000 bytes, takes memory through farmalloc or far_take, and reads farcoreleft to see what
// remains. The fixture restores only the budget, so a test must release whatever it took before it
// ends.
class FarMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_memory = machine::config.memory;
        machine::config.memory = 1000;
    }
    void TearDown() override { machine::config.memory = saved_memory; }
    unsigned long saved_memory = 0;
};

TEST_F(FarMemory, HoldsBlocksAgainstTheBudget) {
    ASSERT_EQ(dos::farcoreleft(), 1000u);
    void* first = dos::farmalloc(600);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xAB, 600); // the whole block is usable
    EXPECT_EQ(dos::farcoreleft(), 400u);
    EXPECT_EQ(dos::farmalloc(401), nullptr);
    EXPECT_EQ(dos::farcoreleft(), 400u); // a refused request takes nothing
    // Exactly the remaining 400 bytes must be granted, so nothing is held back for bookkeeping.
    void* second = dos::farmalloc(400);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dos::farcoreleft(), 0u);
    EXPECT_EQ(dos::farmalloc(1), nullptr);
    dos::farfree(first);
    EXPECT_EQ(dos::farcoreleft(), 600u);
    dos::farfree(second);
    dos::farfree(nullptr);
    EXPECT_EQ(dos::farcoreleft(), 1000u);
}

TEST_F(FarMemory, RefusesAnEmptyRequest) {
    EXPECT_EQ(dos::farmalloc(0), nullptr);
    EXPECT_EQ(dos::farcoreleft(), 1000u);
}

TEST_F(FarMemory, SharesTheBudgetWithTheGraphicsDriver) {
    EXPECT_TRUE(farmem::far_take(700));
    // One byte over the 300 left is refused, here and in farmalloc below, since both draw on the
    // same count.
    EXPECT_FALSE(farmem::far_take(301));
    EXPECT_EQ(dos::farcoreleft(), 300u);
    EXPECT_EQ(dos::farmalloc(301), nullptr);
    farmem::far_give(700);
    EXPECT_EQ(dos::farcoreleft(), 1000u);
}

TEST_F(FarMemory, ShowsNothingFreeWhenTheBudgetShrinksBelowWhatIsHeld) {
    void* block = dos::farmalloc(800);
    ASSERT_NE(block, nullptr);
    machine::config.memory = 500;
    // 500 less the 800 held would be negative; the unsigned result must stop at 0, not wrap.
    EXPECT_EQ(dos::farcoreleft(), 0u);
    machine::config.memory = 1000;
    dos::farfree(block);
    EXPECT_EQ(dos::farcoreleft(), 1000u);
}

} // namespace

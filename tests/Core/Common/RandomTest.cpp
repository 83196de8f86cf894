/*
 * Checks the random generator, whose state lives in a slot of the current property context. Known
 * draws are worked out by hand from the default state, while the range functions are tested at
 * their limits and over many draws. Reseeding with zeros returns to the default state, which lets
 * a test tell whether a call consumed a draw. Threads without a context use the default context's
 * state.
 */
#include "Core/Common/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "Core/Common/Prop.h"
#include "tests/Support/TestPropContext.h"

namespace {

using RandomTest = TTestPropContext<PropStartup, RandomStartup>;

using RandomDeathTest = RandomTest;

// The first draw of a fresh state, stepped by hand.
constexpr uint32_t FIRST_B = 36969u * 0x55E5u + 0x159Au;
// One step multiplies the low half of a state by its constant and adds the high half. For
// 0x1F123BB5 the halves are 0x1F12 and 0x3BB5, giving 0x106645A2.
constexpr uint32_t FIRST_A = 18000u * 0x3BB5u + 0x1F12u;
// The shift keeps only the low half of B, 0x2087, and the sum is 0x30ED45A2.
constexpr uint32_t FIRST_DRAW = (FIRST_B << 16) + FIRST_A;

}  // namespace

TEST_F(RandomTest, FreshContextStartsTheKnownSequence) {
    EXPECT_EQ(RandomUnsigned(), FIRST_DRAW);
    const uint32_t second = RandomUnsigned();
    RandomSeed(0, 0);
    EXPECT_EQ(RandomUnsigned(), FIRST_DRAW);
    EXPECT_EQ(RandomUnsigned(), second);

    auto* state = static_cast<RandomContext*>(m_context->slots[PROP_SLOT_RANDOM]);
    EXPECT_EQ(state->minStd.seed, 123459876u);
    // The first seed goes to both generators, the second only to the B half of the pair.
    RandomSeed(7, 9);
    EXPECT_EQ(state->minStd.state, 7u);
    EXPECT_EQ(state->mwc.seedA, 7u);
    EXPECT_EQ(state->mwc.stateB, 9u);
}

TEST_F(RandomTest, StepThatYieldsZeroTakesTheDefault) {
    RandomMwc pair;
    RandomMwcInit(&pair, 0, 0);
    // Zero times the multiplier plus a zero high half is zero again, so without the replacement
    // the state would never leave zero. The draw then comes from the defaults: 0x55E50000 +
    // 0x1F123BB5 = 0x74F73BB5.
    pair.stateA = 0;
    pair.stateB = 0;
    const uint32_t draw = RandomMwcNext(&pair);
    EXPECT_EQ(pair.stateA, 0x1F123BB5u);
    EXPECT_EQ(pair.stateB, 0x159A55E5u);
    EXPECT_EQ(draw, (0x159A55E5u << 16) + 0x1F123BB5u);
}

TEST_F(RandomTest, RangesWithoutRoomDoNotDivideOrLoop) {
    EXPECT_EQ(RandomRangeUnsigned(5, 5), 5u);
    // The full 32-bit range answers the draw itself.
    RandomSeed(0, 0);
    // The size of this range is 2^32, which wraps to 0 in 32 bits and cannot serve as a divisor.
    EXPECT_EQ(RandomRangeUnsigned(0, 0xFFFFFFFFu), FIRST_DRAW);

    RandomSeed(0, 0);
    EXPECT_EQ(RandomRangeFloat(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(RandomRangeFloat(3.0f, 2.0f), 3.0f);
    // No float lies between these two neighbours, so drawing until a value falls strictly inside
    // would never end. The lower bound is the answer, as it is for reversed bounds and NaN.
    EXPECT_EQ(RandomRangeFloat(1.0f, std::nextafter(1.0f, 2.0f)), 1.0f);
    EXPECT_EQ(RandomRangeFloat(1.0f, NAN), 1.0f);
    EXPECT_EQ(RandomFloatRange(4.0f, 1.0f), 4.0f);
    EXPECT_EQ(RandomUnsigned(), FIRST_DRAW);  // none of them drew
}

TEST_F(RandomTest, DrawsStayInTheirIntervals) {
    for (int i = 0; i < 20000; ++i) {
        const uint32_t ranged = RandomRangeUnsigned(10, 12);
        ASSERT_TRUE(ranged >= 10 && ranged <= 12);
        const float open = RandomFloat01();
        ASSERT_TRUE(open >= 0.0f && open < 1.0f);
        const float closed = RandomFloat01Inclusive();
        ASSERT_TRUE(closed >= 0.0f && closed <= 1.0f);
        const float range = RandomRangeFloat(-1.5f, 2.5f);
        ASSERT_TRUE(range > -1.5f && range < 2.5f);
        // The width, 6e38, exceeds the largest float, about 3.4e38, so a plain high minus low
        // would become infinite.
        const float wide = RandomRangeFloat(-3e38f, 3e38f);
        ASSERT_TRUE(wide > -3e38f && wide < 3e38f);
        const float between = RandomFloatRange(1.0f, 3.0f);
        ASSERT_TRUE(between >= 1.0f && between <= 3.0f);
        const RandomPoint point = RandomPointInUnitDisc();
        ASSERT_LE(point.x * point.x + point.y * point.y, 1.0f);
    }
}

TEST_F(RandomTest, ThreadsWithoutAContextDrawFromTheDefault) {
    uint32_t draw = 0;
    // The new thread has set no context. Joining before the check makes its write to draw visible
    // here.
    std::thread([&] { draw = RandomUnsigned(); }).join();
    EXPECT_NE(draw, 0u);
}

// A current context with an empty slot is an error; the default context steps in only when the
// thread has no context at all.
TEST_F(RandomDeathTest, NoStateIsAnAssertion) {
    EXPECT_EXIT(
        {
            PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
            RandomUnsigned();
        },
        testing::ExitedWithCode(1), "");
}

// The module started while a context with a state of its own is current (a
// test's fixture, a thread's context): that context keeps its state and the
// default context gets the module's. The child exits without the exit steps.
TEST_F(RandomDeathTest, AStartUnderAnotherContextFillsTheDefaultAndKeepsTheCurrentState) {
    // The default slot is emptied first, so a state found there afterwards must come from this
    // start. Testing own as well keeps two null pointers from passing as a kept state.
    EXPECT_EXIT(
        {
            void* own = m_context->slots[PROP_SLOT_RANDOM];
            PropDefaultContextGet()->slots[PROP_SLOT_RANDOM] = nullptr;
            RandomStartup();
            void* fallback = PropDefaultContextGet()->slots[PROP_SLOT_RANDOM];
            const bool kept = own && m_context->slots[PROP_SLOT_RANDOM] == own;
            std::_Exit(kept && fallback && fallback != own ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

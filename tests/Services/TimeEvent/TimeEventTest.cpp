/*
 * Checks that the real time and the millisecond time live in the current prop context, start at 0,
 * ignore updates until a nonzero real time has been set, and accept that setting once.
 */
#include "Services/TimeEvent/TimeEvent.h"

#include <gtest/gtest.h>

#include "Core/Common/Prop.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPropContext.h"

namespace {

using TimeEventTest = TTestPropContext<TimeEventStartup>;

using TimeEventDeathTest = TimeEventTest;

TEST_F(TimeEventTest, UpdatesTakeEffectOnlyOnceTheRealTimeIsSet) {
    EXPECT_EQ(TimeEventUpdate(TIME_FILETIME_2001, 500), 0u);
    EXPECT_EQ(TimeEventGetRealTime(), 0u);
    TimeEventSetRealTime(TIME_FILETIME_2001, 1000);
    // 10000 units of 100 ns are 1 ms, matching the step from 1000 to 1001.
    EXPECT_EQ(TimeEventUpdate(TIME_FILETIME_2001 + 10000, 1001), 1001u);
    EXPECT_EQ(TimeEventGetRealTime(), TIME_FILETIME_2001 + 10000);
    EXPECT_EQ(TimeEventGetTimeMs(), 1001u);
    // Each thread's context is its own.
    PropContext* other = PropContextCreate(0);
    PropContextSet(other);
    EXPECT_EQ(TimeEventGetTimeMs(), 0u);
    // The fixture's context becomes current again before the other one is destroyed.
    PropContextSet(m_context);
    PropContextDestroy(other);
}

TEST_F(TimeEventDeathTest, TheRealTimeIsSetOnceAndNeverToZero) {
    EXPECT_ASSERTION(TimeEventSetRealTime(0, 5), "realTime");
    // The first call passes and makes realTime nonzero; the second trips the check.
    EXPECT_ASSERTION(
        {
            TimeEventSetRealTime(TIME_FILETIME_2001, 5);
            TimeEventSetRealTime(TIME_FILETIME_2001, 6);
        },
        "!context->realTime");
}

}  // namespace

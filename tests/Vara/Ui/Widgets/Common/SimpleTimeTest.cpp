// The simple time text on a wall clock and frame time the test steps:
// count-downs, count-ups, the wall clock jumping, a fixed time and the
// display types.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Common/SimpleTime/SimpleTime.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

FileTime g_wall = 0;

struct SimpleTimeOwner final : ISimpleTimeNotify {
    void OnTimerExpired() override { ++expired; }
    int expired = 0;
};

class SimpleTimeTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_wall = TIME_FILETIME_2001 + 1000 * TIME_TICKS_PER_SECOND;
        TimeSetOverride(nullptr, [] { return g_wall; });
        const struct {
            uint32_t id;
            const char16_t* text;
        } records[] = {
            {49177, u"%num1% %str1%"}, {49789, u""},  {49779, u" "}, {49787, u"%str1%"}, {641119, u"%str1%.%str2%"},
            {48612, u"%str1%:%str2%:%str3%"}, {46818, u"%str2%:%str3%"}, {48222, u"h"}, {48963, u"min"},
            {47546, u"s"}, {47687, u"sec"}, {7001, u"Ends in %str1%"},
        };
        for (const auto& r : records)
            m_strings.Set(0, r.id, r.text);
    }
    void TearDown() override {
        TimeSetOverride(nullptr, nullptr);
        UiCtlTest::TearDown();
    }
    SimpleTime* Make() {
        SimpleTime* time = CtlInstanceCreateChild<SimpleTime>(m_parent, 0, 4, &m_owner);
        FrameSetPosSize(time->m_frameId, Coord2f{10, 10}, Coord2f{200, 30});
        return time;
    }
    // The frames and the wall clock advance together (the wall by extra
    // milliseconds more).
    static void Frames(int n, float dt, int64_t wallExtraMs = 0) {
        for (int i = 0; i < n; ++i) {
            g_wall += static_cast<FileTime>(dt * 1000.0f + 0.5f) * 10000 +
                      static_cast<FileTime>(i == 0 ? wallExtraMs : 0) * 10000;
            Step(dt);
        }
    }
    static std::u16string Text(SimpleTime* time) {
        Decode();
        TArray<char16_t> text;
        CtlTextGetPlainText(time->GetText(), &text);
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
    SimpleTimeOwner m_owner;
};

// 2.5 s down: 2 at once, 1 from 0.5 s, 0 from 1.5 s, told at 2.5 s and
// never again; a count-down of 0 is over at the first frame.
TEST_F(SimpleTimeTest, ACountDownShowsWholeSecondsAndTellsItsOwnerOnceAtTheEnd) {
    SimpleTime* time = Make();
    time->StartCountDown(2500);
    EXPECT_EQ(time->GetSeconds(), 2u);
    EXPECT_EQ(Text(time), u"0:02");
    Frames(6, 0.1f);  // 0.6 s
    EXPECT_EQ(time->GetSeconds(), 1u);
    Frames(10, 0.1f);  // 1.6 s
    EXPECT_EQ(time->GetSeconds(), 0u);
    EXPECT_EQ(m_owner.expired, 0);
    Frames(8, 0.1f);  // 2.4 s
    EXPECT_EQ(m_owner.expired, 0);
    Frames(1, 0.1f);
    EXPECT_EQ(m_owner.expired, 1);
    Frames(20, 0.1f);
    EXPECT_EQ(m_owner.expired, 1);
    EXPECT_EQ(Text(time), u"0:00");

    time->StartCountDown(0);
    EXPECT_EQ(m_owner.expired, 1);
    Frames(1, 0.016f);
    EXPECT_EQ(m_owner.expired, 2);
    Frames(3, 0.016f);
    EXPECT_EQ(m_owner.expired, 2);
}

// The system clock put an hour forward (or back) while counting: the time
// left follows the frames. A count-up counts on; a fixed time never moves.
TEST_F(SimpleTimeTest, TheTimeFollowsTheFramesWhenTheWallClockJumps) {
    SimpleTime* down = Make();
    down->StartCountDown(600000);  // ten minutes
    SimpleTime* up = CtlInstanceCreateChild<SimpleTime>(m_parent, 0, 5, &m_owner);
    up->StartCountUp(5000);
    SimpleTime* fixed = CtlInstanceCreateChild<SimpleTime>(m_parent, 0, 6, &m_owner);
    fixed->SetFixed(90000);
    Frames(10, 0.1f);
    EXPECT_EQ(down->GetSeconds(), 599u);
    EXPECT_EQ(up->GetSeconds(), 6u);
    for (int64_t jump : {int64_t{3600000}, int64_t{-3600000}}) {
        SCOPED_TRACE(jump);
        const uint32_t before = down->GetSeconds();
        Frames(10, 0.1f, jump);
        EXPECT_EQ(down->GetSeconds(), before - 1);
    }
    EXPECT_EQ(m_owner.expired, 0);
    EXPECT_EQ(up->GetSeconds(), 8u);
    EXPECT_EQ(fixed->GetSeconds(), 90u);
    EXPECT_EQ(Text(fixed), u"1:30");
}

// The five display types and a format text around the time; a sixth type
// is a caller's error at the next refresh.
TEST_F(SimpleTimeTest, TheDisplayTypesFormatTheSameDuration) {
    const struct {
        uint32_t type;
        uint32_t unitStyle;
        std::u16string text;
    } cases[] = {
        {SIMPLE_TIME_CLOCK, 0, u"1:01:05"},
        {SIMPLE_TIME_CLOCK_SHORT, 0, u"1:01:05"},
        {SIMPLE_TIME_UNIT, 0, u"1 h"},
        {SIMPLE_TIME_UNITS, 0, u"1 h 1 min 5 s"},
        {SIMPLE_TIME_UNITS_LIMITED, 0, u"1 h 1 min 5 s"},
    };
    SimpleTime* time = Make();
    time->SetFixed(3665000);
    for (const auto& c : cases) {
        time->SetDisplayType(c.type);
        time->SetUnitStyle(c.unitStyle);
        EXPECT_EQ(Text(time), c.text) << c.type << " " << c.unitStyle;
    }
    time->SetUnitStyle(0);
    time->SetDisplayType(SIMPLE_TIME_UNITS_LIMITED);
    time->SetUnitLimit(2);
    EXPECT_EQ(Text(time), u"1 h 1 min");
    time->SetFormatText(7001);
    EXPECT_EQ(Text(time), u"Ends in 1 h 1 min");
    time->SetFormatText(0);
    time->SetFixed(5000);
    time->SetDisplayType(SIMPLE_TIME_UNIT);
    time->SetUnitStyle(1);  // the second set of unit names
    EXPECT_EQ(Text(time), u"5 sec");
    EXPECT_ASSERTION(time->SetDisplayType(5), "m_displayType");
}

// A tooltip takes hover input; an empty one none.
TEST_F(SimpleTimeTest, OnlyATooltipWithTextTakesTheMouse) {
    SimpleTime* time = Make();
    EXPECT_EQ(FrameGetMouseInput(time->m_frameId), 0u);
    time->SetTooltip(u"\x0108");
    EXPECT_EQ(FrameGetMouseInput(time->m_frameId), static_cast<uint32_t>(FRAME_MOUSE_HOVER));
    time->SetTooltip(u"");
    EXPECT_EQ(FrameGetMouseInput(time->m_frameId), 0u);
}

}  // namespace

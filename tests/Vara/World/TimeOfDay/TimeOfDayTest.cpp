// The world clock: the conversion to a time of day, ranges past midnight,
// the daylight at its boundaries, the carry of slow rates, the freeze, and
// the server's message, all against a fake view and map.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "Vara/World/TimeOfDay/TimeOfDayConst.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using CClockContext = TimeOfDayClient::CContext;

// Two digits for each part make eight characters, which fit the buffer with their terminator.
std::string TimeText(const ContentTimeOfDay& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.hour, t.minute, t.second);
    return text;
}

TEST(TimeOfDayConst, ClockMillisecondsBecomeHoursMinutesAndEightyThreeMillisecondSeconds) {
    // An hour takes 300000 ms and a minute 5000 ms. Seconds are the rest divided by 83, so 4999 /
    // 83 gives 60 and a minute counts from 0 to 60. The last row leaves 3767295 ms after 596 whole
    // days: 12 hours, 33 minutes and 2295 ms, which is 27 seconds.
    const struct {
        uint32_t ms;
        const char* time;
    } cases[] = {
        {0, "00:00:00"},
        {82, "00:00:00"},
        {83, "00:00:01"},
        {4999, "00:00:60"},  // the last second of a minute is its sixtieth
        {5000, "00:01:00"},
        {299999, "00:59:60"},
        {300000, "01:00:00"},
        {7199999, "23:59:60"},
        {7200000, "00:00:00"},  // a day is two real hours
        {7200000 * 3 + 1650000, "05:30:00"},
        {0xFFFFFFFF, "12:33:27"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeText(TimeOfDayFromMs(c.ms)), c.time) << c.ms;
}

TEST(TimeOfDayConst, RangesIncludeTheirStartAndWrapPastMidnight) {
    // With the start later than the end, the range is the union of the two sides of midnight: from
    // 21:00:00 on, or before 05:00:00.
    const ContentTimeOfDay night = ContentTimeOfDayInit(21, 0, 0), dawn = ContentTimeOfDayInit(5, 0, 0);
    EXPECT_TRUE(TimeOfDayInRange(ContentTimeOfDayInit(21, 0, 0), night, dawn));
    EXPECT_TRUE(TimeOfDayInRange(ContentTimeOfDayInit(23, 59, 60), night, dawn));
    EXPECT_TRUE(TimeOfDayInRange(ContentTimeOfDayInit(0, 0, 0), night, dawn));
    EXPECT_TRUE(TimeOfDayInRange(ContentTimeOfDayInit(4, 59, 59), night, dawn));
    // Times compare as seconds of the day: the sixtieth second is the next minute.
    EXPECT_FALSE(TimeOfDayInRange(ContentTimeOfDayInit(4, 59, 60), night, dawn));
    // The end is excluded. 04:59:60 falls out for the same reason: 4 * 3600 + 59 * 60 + 60 is
    // 18000, the same second as 05:00:00.
    EXPECT_FALSE(TimeOfDayInRange(ContentTimeOfDayInit(5, 0, 0), night, dawn));
    EXPECT_FALSE(TimeOfDayInRange(ContentTimeOfDayInit(12, 0, 0), night, dawn));
    // With the ends swapped the same rule gives the day, and 21:00:00 belongs to the night alone,
    // so the two ranges meet without overlapping.
    EXPECT_TRUE(TimeOfDayInRange(ContentTimeOfDayInit(12, 0, 0), dawn, night));
    EXPECT_FALSE(TimeOfDayInRange(ContentTimeOfDayInit(21, 0, 0), dawn, night));
}

TEST(TimeOfDayConst, WindowsIncludeBothEndsWrapPastMidnightAndHoldEverythingWhenStartIsEnd) {
    // Packed times hold hour, minute and second in one byte each, in binary: 0x150000 is 21:00:00.
    // The hour is highest, so comparing the packed numbers orders the times.
    const uint32_t night = 0x150000, dawn = 0x050000, noon = 0x0C0000;
    const struct {
        uint32_t t, start, end;
        bool in;
    } cases[] = {
        {0x235959, night, dawn, true}, {0x000000, night, dawn, true},  {0x050000, night, dawn, true},
        {0x150000, night, dawn, true}, {0x050001, night, dawn, false}, {0x145959, night, dawn, false},
        // The character views' day: 05:00:00 through 21:00:00.
        {0x050000, dawn, night, true}, {0x150000, dawn, night, true},  {0x045959, dawn, night, false},
        {0x150001, dawn, night, false},
        // Times compare packed: the sixtieth second still precedes the next minute.
        {0x043B3C, dawn, night, false},
        {0x000000, noon, noon, true},  {0x0C0000, noon, noon, true},   {0x173B3C, noon, noon, true},
    };
    // Unlike the range above, a window keeps its end: 0x050000 is inside night to dawn and
    // 0x050001 is not. Equal ends make a full day, so midnight lies in noon to noon.
    for (const auto& c : cases)
        EXPECT_EQ(TimeOfDayInWindow(ContentTimeOfDayFromPacked(c.t), ContentTimeOfDayFromPacked(c.start),
                                    ContentTimeOfDayFromPacked(c.end)),
                  c.in)
            << std::hex << c.t << " in " << c.start << ".." << c.end;
}

TEST(TimeOfDayConst, DaylightRisesThroughDawnAndFallsThroughDusk) {
    // Daylight is linear over the hour from 05:00 and falls the same way over the hour from 20:00.
    // At 20:59:59 one second of 3600 is left, hence 1 / 3600.
    const struct {
        unsigned h, m, s;
        float daylight;
    } cases[] = {
        {0, 0, 0, 0.0f},    {4, 59, 0, 0.0f},  {5, 0, 0, 0.0f},   {5, 15, 0, 0.25f}, {5, 30, 0, 0.5f},  {5, 45, 0, 0.75f},
        {6, 0, 0, 1.0f},    {12, 0, 0, 1.0f},  {19, 59, 60, 1.0f}, {20, 0, 0, 1.0f}, {20, 15, 0, 0.75f},
        {20, 30, 0, 0.5f},  {20, 59, 59, 1.0f / 3600.0f}, {21, 0, 0, 0.0f},  {23, 59, 60, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TimeOfDayGetDaylight(ContentTimeOfDayInit(c.h, c.m, c.s)), c.daylight)
            << c.h << ":" << c.m << ":" << c.s;
}

// The view, the cinematics and the map as the clock sees them.
class CFakeWorld : public TimeOfDayClient::IWorld {
public:
    uint32_t GetViewState() override { return viewState; }
    bool CinematicHoldsTime() override { return cinematicHolds; }
    // Keeps each value in order, so a test can check the last daylight as well as how often it was
    // sent.
    void SetDaylight(float value) override { daylight.push_back(value); }
    // Map 50 alone has bit 0x4. The others have both lower bits set, which shows that those do not
    // freeze the clock.
    uint32_t GetMapFlags(uint32_t mapId) override { return mapId == 50 ? 0x4 : 0x3; }

    uint32_t viewState = TimeOfDayClient::VIEW_GAMEPLAY;
    bool cinematicHolds = false;
    std::vector<float> daylight;
};

class TimeOfDayTest : public WorldContextTest {
protected:
    // The context gets a pointer to a member of the fixture, so TearDown takes it back before the
    // fixture goes away.
    void SetUp() override {
        WorldContextTest::SetUp();
        TimeOfDayClient::TimeOfDayCliSetWorld(&m_world);
    }
    void TearDown() override {
        TimeOfDayClient::TimeOfDayCliSetWorld(nullptr);
        WorldContextTest::TearDown();
    }
    static CClockContext* Context() { return TimeOfDayClientContext(); }
    // Builds message 966: the clock as a packed number, the rate as the float's bit pattern, then
    // the frozen byte.
    static std::string Clock(uint32_t ms, float rate, uint8_t frozen) {
        return MsgPeerWriter(966).Packed(ms).Dword(std::bit_cast<uint32_t>(rate)).Byte(frozen);
    }
    CFakeWorld m_world;
};

TEST_F(TimeOfDayTest, TheServersClockRunsAtItsRateAcrossMidnightAndReachesTheMap) {
    EXPECT_EQ(Context()->GetRate(), 1.0f);
    EXPECT_EQ(TimeText(Context()->GetTimeOfDay()), "00:00:00");
    // 7199000 ms is 4000 ms into the last minute, and 4000 / 83 gives second 48.
    ASSERT_TRUE(Feed(Clock(7200000 - 1000, 2.0f, 0)));
    EXPECT_EQ(TimeText(Context()->GetTimeOfDay()), "23:59:48");
    // The message alone sends daylight to the map, before any frame has advanced the clock.
    EXPECT_EQ(m_world.daylight, std::vector<float>{0.0f});
    // 4000 + 998 is 4998 ms into the minute, still second 60; the next real millisecond adds the 2
    // ms that reach midnight.
    Context()->Advance(499);  // 998 ms of world time
    EXPECT_EQ(TimeText(Context()->GetTimeOfDay()), "23:59:60");
    Context()->Advance(1);
    // The clock itself does not wrap at midnight; only the conversion to a time of day does.
    EXPECT_EQ(Context()->GetClock(), 7200000u);
    EXPECT_EQ(TimeText(Context()->GetTimeOfDay()), "00:00:00");
    // Half past five by a faster clock: dawn is half way.
    ASSERT_TRUE(Feed(Clock(5 * 300000, 60.0f, 0)));
    // 2500 ms at a rate of 60 is 150000 ms, half of a 300000 ms hour.
    Context()->Advance(2500);
    EXPECT_EQ(TimeText(Context()->GetTimeOfDay()), "05:30:00");
    EXPECT_FLOAT_EQ(m_world.daylight.back(), 0.5f);
}

TEST_F(TimeOfDayTest, ASlowRateCarriesItsFractionsUntilTheyMakeAMillisecond) {
    ASSERT_TRUE(Feed(Clock(1000, 0.5f, 0)));
    std::vector<uint32_t> clocks;
    for (int frame = 0; frame < 6; ++frame) {
        Context()->Advance(1);
        clocks.push_back(Context()->GetClock());
    }
    // The first frame leaves 0.5 in the carry and the second makes it 1, so the clock moves on
    // each second frame. Without the carry it would stay at 1000.
    EXPECT_EQ(clocks, (std::vector<uint32_t>{1000, 1001, 1001, 1002, 1002, 1003}));
    ASSERT_TRUE(Feed(Clock(0, 0.3f, 0)));
    for (int frame = 0; frame < 10; ++frame)
        Context()->Advance(1);
    EXPECT_EQ(Context()->GetClock(), 3u);  // ten frames of 0.3 ms, carried
}

TEST_F(TimeOfDayTest, AFrozenClockIgnoresFramesButTheServerStillSetsIt) {
    ASSERT_TRUE(Feed(Clock(600000, 1.0f, 1)));
    // Frozen frames are lost, not saved up: after Unfreeze the clock gains just the 10 ms of the
    // next frame.
    Context()->Advance(10000);
    EXPECT_EQ(Context()->GetClock(), 600000u);
    // 900000 ms is three hours of 300000 ms, taken from the message although the clock is frozen.
    ASSERT_TRUE(Feed(Clock(900000, 1.0f, 1)));
    EXPECT_EQ(TimeText(Context()->GetTimeOfDay()), "03:00:00");
    Context()->Unfreeze();
    Context()->Advance(10);
    EXPECT_EQ(Context()->GetClock(), 900010u);
    // A map whose definition says so freezes it; a clock without the
    // frozen byte runs again.
    Context()->OnMapLoaded(49);
    // Map 49 reports 0x3, without the freezing bit, so loading it leaves the clock running.
    EXPECT_FALSE(Context()->IsFrozen());
    Context()->OnMapLoaded(50);
    EXPECT_TRUE(Context()->IsFrozen());
    ASSERT_TRUE(Feed(Clock(0, 1.0f, 0)));
    EXPECT_FALSE(Context()->IsFrozen());
}

TEST_F(TimeOfDayTest, DaylightReachesTheMapOnlyInTheViewsThatShowIt) {
    // The cinematic's hold blocks daylight in the story cinema view but not in the load view.
    // States 0 and 15 get none even without a hold.
    const struct {
        uint32_t state;
        bool cinematicHolds;
        bool reaches;
    } cases[] = {
        {TimeOfDayClient::VIEW_GAMEPLAY, false, true},
        {TimeOfDayClient::VIEW_VARA_LOAD, true, true},
        {TimeOfDayClient::VIEW_VARA_CINEMA_STORY, false, true},
        {TimeOfDayClient::VIEW_VARA_CINEMA_STORY, true, false},
        {0, false, false},
        {15, false, false},
    };
    for (const auto& c : cases) {
        m_world.viewState = c.state;
        m_world.cinematicHolds = c.cinematicHolds;
        // Cleared for each row, so the size below counts this one Apply.
        m_world.daylight.clear();
        Context()->Apply();
        EXPECT_EQ(m_world.daylight.size(), c.reaches ? 1u : 0u) << c.state << " " << c.cinematicHolds;
    }
}

TEST_F(TimeOfDayTest, ARateThatIsNoFiniteNumberIsDropped) {
    ASSERT_TRUE(Feed(Clock(1000, 1.0f, 0)));
    // Feed still succeeds, since the message is well formed; the drop count shows the refusal, and
    // the clock keeps 1000 instead of taking 5000.
    for (float rate : {std::nanf(""), INFINITY, -INFINITY})
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Clock(5000, rate, 0))); }), 1u);
    EXPECT_EQ(Context()->GetClock(), 1000u);
    // A finite rate whose frame product overflows moves nothing.
    ASSERT_TRUE(Feed(Clock(1000, 3e38f, 0)));
    // 100 * 3e38 is 3e40, beyond the largest float of about 3.4e38 and far beyond a 32-bit clock.
    Context()->Advance(100);
    EXPECT_EQ(Context()->GetClock(), 1000u);
}

}  // namespace

/*
 * Checks the time conversions around one unit, a FileTime of 100 ns ticks: to and from 32-bit
 * counts, calendar fields, ISO 8601 text, performance counts and local time. Fixed instants near
 * the 2001 and 1970 epochs and the 32-bit limits serve as inputs, so most results are exact. The
 * clock tests compare readings taken in a set order, or put a fake clock in place for one scope.
 * The zone test changes the TZ variable of the whole process and must put it back before it ends.
 */
#include "Core/Platform/Common/Time.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestAssertion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr FileTime SECOND = TIME_TICKS_PER_SECOND;
// The last instant whose seconds since 2001 fit in 32 bits, 2137-02-07 06:28:15; one second more
// is out of range.
constexpr FileTime LAST_SECONDS_2001 = TIME_FILETIME_2001 + 0xFFFFFFFFull * SECOND;

// The 0 fills dayOfWeek, which the conversion to FileTime does not need to be right: the round
// trip below gets the true weekday back from it.
TimeDesc Desc(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) { return {y, mo, d, 0, h, mi, s}; }

}  // namespace

TEST(Time, CompactFormsCountFromTheirEpochs) {
    struct Case {
        FileTime value;
        uint32_t seconds2001, minutes2001, unix;
    };
    // The last case is one tick short of a full minute: both counts round down, to 59 seconds and
    // 0 minutes.
    const Case cases[] = {
        {TIME_FILETIME_2001, 0, 0, 978307200},
        {TIME_FILETIME_2001 + SECOND, 1, 0, 978307201},
        {TIME_FILETIME_2001 + 60 * SECOND, 60, 1, 978307260},
        {TIME_FILETIME_2001 + 59 * SECOND + SECOND - 1, 59, 0, 978307259},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeFileTimeToSecondsSince2001(c.value), c.seconds2001);
        EXPECT_EQ(TimeFileTimeToMinutesSince2001(c.value), c.minutes2001);
        EXPECT_EQ(TimeFileTimeToUnix(c.value), c.unix);
    }
    EXPECT_EQ(TimeFileTimeToUnix(TIME_FILETIME_UNIX), 0u);
    EXPECT_EQ(TimeSecondsSince2001ToFileTime(0), TIME_FILETIME_2001);
    EXPECT_EQ(TimeSecondsSince2001ToFileTime(1), TIME_FILETIME_2001 + SECOND);
    EXPECT_EQ(TimeSecondsSince2001ToFileTime(0xFFFFFFFF), LAST_SECONDS_2001);
}

TEST(Time, RangeChecksRejectTimesBeforeTheEpochAndPastThirtyTwoBits) {
    EXPECT_EQ(TimeFileTimeToSecondsSince2001(LAST_SECONDS_2001), 0xFFFFFFFFu);
    TimeDesc desc;
    TimeFileTimeToDesc(&desc, LAST_SECONDS_2001);
    EXPECT_EQ(desc.year, 2137);
    EXPECT_EQ(desc.month, 2);
    EXPECT_EQ(desc.day, 7);
    // Packs the time of day into one number, so 62815 reads as 06:28:15.
    EXPECT_EQ(desc.hour * 10000 + desc.minute * 100 + desc.second, 62815);

    EXPECT_TRUE(TimeIsValidSeconds2001(LAST_SECONDS_2001));
    EXPECT_FALSE(TimeIsValidSeconds2001(LAST_SECONDS_2001 + SECOND));
    EXPECT_FALSE(TimeIsValidSeconds2001(TIME_FILETIME_2001 - 1));
    EXPECT_FALSE(TimeIsValidMinutes2001(TIME_FILETIME_2001 - 1));
    // Minutes have their own limit, 60 times as far from the epoch as that of seconds, so a time
    // too late for the seconds form can still be valid here.
    EXPECT_TRUE(TimeIsValidMinutes2001(TIME_FILETIME_2001 + 0xFFFFFFFFull * TIME_TICKS_PER_MINUTE));
    EXPECT_FALSE(TimeIsValidMinutes2001(TIME_FILETIME_2001 + 0x100000000ull * TIME_TICKS_PER_MINUTE));
    EXPECT_FALSE(TimeIsValidUnix(TIME_FILETIME_UNIX - 1));
    EXPECT_TRUE(TimeIsValidUnix(TIME_FILETIME_2001));
}

// A FileTime of 0 means "no time" and must not turn into a real date when something is added to
// it. The starting value 123 makes a call that leaves its output untouched fail.
TEST(Time, NullTimeStaysNull) {
    FileTime out = 123;
    TimeAdd(&out, 0, 5 * SECOND);
    EXPECT_EQ(out, 0u);
    TimeAdd(&out, TIME_FILETIME_2001, 5 * SECOND);
    EXPECT_EQ(out, TIME_FILETIME_2001 + 5 * SECOND);
    EXPECT_EQ(TimeToUnixSeconds(0), 0u);
    // Here a count of 0 is the null time, whereas TimeSecondsSince2001ToFileTime(0) gives the 2001
    // epoch itself; the two are not interchangeable.
    TimeFromSecondsSince2001(&out, 0);
    EXPECT_EQ(out, 0u);
    TimeFromSecondsSince2001(&out, 2);
    EXPECT_EQ(out, TIME_FILETIME_2001 + 2 * SECOND);
    EXPECT_EQ(TimeMsToTicks(0xFFFFFFFF), 0xFFFFFFFFull * 10000);
}

TEST(Time, CalendarFieldsRoundTrip) {
    struct Case {
        TimeDesc desc;
        int32_t dayOfWeek;
    };
    // Weekdays count from Sunday as 0, so Monday 2001-01-01 gives 1. The 1601 case starts at
    // second 1 because midnight of that day is FileTime 0, the same value that reports an invalid
    // date.
    const Case cases[] = {
        {Desc(1601, 1, 1, 0, 0, 1), 1},   {Desc(1970, 1, 1, 0, 0, 0), 4},   {Desc(2001, 1, 1, 0, 0, 0), 1},
        {Desc(2000, 2, 29, 23, 59, 59), 2}, {Desc(2024, 12, 31, 12, 30, 5), 2}, {Desc(30827, 12, 31, 23, 59, 59), 5},
    };
    for (const Case& c : cases) {
        const FileTime value = TimeDescToFileTime(c.desc);
        ASSERT_NE(value, 0u);
        TimeDesc back;
        TimeFileTimeToDesc(&back, value);
        EXPECT_EQ(back.year, c.desc.year);
        EXPECT_EQ(back.month, c.desc.month);
        EXPECT_EQ(back.day, c.desc.day);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek) << c.desc.year;
        EXPECT_EQ(back.hour, c.desc.hour);
        EXPECT_EQ(back.minute, c.desc.minute);
        EXPECT_EQ(back.second, c.desc.second);
    }
    EXPECT_EQ(TimeDescToFileTime(Desc(2001, 1, 1, 0, 0, 0)), TIME_FILETIME_2001);
    EXPECT_EQ(TimeDescToFileTime(Desc(1970, 1, 1, 0, 0, 0)), TIME_FILETIME_UNIX);

    // Each entry breaks one rule and must give 0. 1900 is no leap year, being divisible by 100 but
    // not by 400, while 2000 in the cases above is one.
    const TimeDesc invalid[] = {Desc(2001, 2, 29, 0, 0, 0), Desc(1600, 12, 31, 0, 0, 0), Desc(2001, 13, 1, 0, 0, 0),
                                Desc(2001, 4, 31, 0, 0, 0), Desc(2001, 1, 0, 0, 0, 0),   Desc(2001, 1, 1, 24, 0, 0),
                                Desc(2001, 1, 1, 0, 60, 0), Desc(2001, 1, 1, 0, 0, -1),  Desc(1900, 2, 29, 0, 0, 0)};
    for (const TimeDesc& d : invalid)
        EXPECT_EQ(TimeDescToFileTime(d), 0u) << d.year << "-" << d.month << "-" << d.day;
}

TEST(Time, Iso8601InBothWidths) {
    char narrow[32];
    // The result counts the 20 characters without the terminator.
    EXPECT_EQ(TimeFormatIso8601(narrow, 32, TIME_FILETIME_2001), 20);
    EXPECT_STREQ(narrow, "2001-01-01T00:00:00Z");
    char16_t wide[32];
    EXPECT_EQ(TimeFormatIso8601(wide, 32, TimeDescToFileTime(Desc(2137, 2, 7, 6, 28, 15))), 20);
    EXPECT_EQ(std::u16string(wide), u"2137-02-07T06:28:15Z");
    // Room for 11 holds 10 characters and the terminator, so the text is cut after the date and
    // still ends properly.
    TimeFormatIso8601(narrow, 11, TIME_FILETIME_2001);
    EXPECT_STREQ(narrow, "2001-01-01");
}

TEST(Time, PerformanceCounterConversionsHoldForLongUptimes) {
    const int64_t frequency = TimeGetPerfFrequency();
    ASSERT_GT(frequency, 0);
    // Ten days of counts: count × 10^7 is far past 64 bits.
    const int64_t tenDays = frequency * 864000;
    EXPECT_EQ(TimePerfCounterToMs(tenDays), 864000000u);
    EXPECT_EQ(TimePerfCounterToTicks(tenDays), 864000ull * TIME_TICKS_PER_SECOND);
    EXPECT_FLOAT_EQ(TimePerfCounterToSeconds(tenDays), 864000.0f);
    EXPECT_EQ(TimeMsToPerfCounter(0xFFFFFFFF), static_cast<int64_t>(0xFFFFFFFFull * frequency / 1000));
    EXPECT_EQ(TimePerfCounterToMs(TimeMsToPerfCounter(1234)), 1234u);
    // One count short of a millisecond rounds down to 0.
    EXPECT_EQ(TimePerfCounterToMs(frequency / 1000 - 1), 0u);

    const int64_t before = TimeGetPerfCounter();
    EXPECT_GE(TimeGetPerfCounter(), before);
    // The coarse counter counts the same clock a tick behind at most.
    const int64_t coarse = TimeGetPerfCounterCoarse();
    // The precise counter must be read after the coarse one; in the other order time passing
    // between the reads could make coarse the larger.
    const int64_t precise = TimeGetPerfCounter();
    EXPECT_LE(coarse, precise);
    EXPECT_LT(precise - coarse, frequency);
}

TEST(Time, OverrideReplacesTheMillisecondClockAndFileTimeButNotTheRealOnes) {
    const FileTime realBefore = TimeGetRealFileTimeUtc();
    EXPECT_GT(realBefore, TimeDescToFileTime(Desc(2020, 1, 1, 0, 0, 0)));
    {
        CFakeClock clock(0xFFFFFFF0, TIME_FILETIME_2001 + 90 * SECOND);
        EXPECT_EQ(TimeGetMs(), 0xFFFFFFF0u);
        // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10. Only the millisecond clock moves: the
        // file time below is still at 90 seconds.
        clock.AdvanceMs(0x20);
        EXPECT_EQ(TimeGetMs(), 0x10u);  // wraps
        EXPECT_EQ(TimeGetFileTimeUtc(), TIME_FILETIME_2001 + 90 * SECOND);
        FileTime now = 0;
        TimeNowUtc(&now);
        EXPECT_EQ(now, TIME_FILETIME_2001 + 90 * SECOND);
        EXPECT_EQ(TimeGetSecondsSince2001Utc(), 90u);
        EXPECT_GE(TimeGetRealFileTimeUtc(), realBefore);
        TimeNowRealUtc(&now);
        EXPECT_GE(now, realBefore);
    }
    EXPECT_GE(TimeGetFileTimeUtc(), realBefore);
    const uint32_t raw = TimeGetMsRaw();
    // With the fake clock gone both calls follow the real clock again. The unsigned difference
    // stays right even if the counter wraps between the two reads.
    EXPECT_LE(static_cast<uint32_t>(TimeGetMs() - raw), 1000u);
}

TEST(Time, LocalTimeFollowsTheZone) {
    const char* saved = getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. The pointer itself is later
    // tested only for null, to tell an unset TZ from an empty one.
    const std::string savedTz = saved ? saved : "";
    // POSIX zone strings count hours west of UTC as positive, so EST5 is an offset of -300
    // minutes. tzset makes the C library take up the new value.
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(TimeGetUtcOffsetMinutes(), -300);
    EXPECT_EQ(TimeFileTimeToLocal(TIME_FILETIME_2001), TIME_FILETIME_2001 - 5 * 3600 * SECOND);
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(TimeGetUtcOffsetMinutes(), 0);
    EXPECT_EQ(TimeFileTimeToLocal(TIME_FILETIME_2001), TIME_FILETIME_2001);
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Time, ClockFormatFromTheLocaleTimeFormat) {
    struct Case {
        const char* format;
        int expected;
    };
    // 2 stands for a 24-hour clock, 1 for a 12-hour one and 0 for a format without an hour. Flags
    // as in %-I are skipped, and a lone % at the end must be harmless.
    const Case cases[] = {{"%H:%M:%S", 2}, {"%T", 2},        {"%k.%M", 2},  {"%I:%M:%S %p", 1}, {"%r", 1},
                          {"%l:%M %P", 1}, {"%-I:%M %p", 1}, {"%M:%S", 0}, {"", 0},             {"100%", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TimeClassifyClockFormat(c.format), c.expected) << c.format;
    // The locale depends on the machine, so only the range of the answer can be checked.
    const int format = TimeGetLocaleClockFormat();
    EXPECT_GE(format, 0);
    EXPECT_LE(format, 2);
}

namespace {

using TimeDeathTest = TestDataHome;

}  // namespace

TEST_F(TimeDeathTest, OutOfRangeConversionsAreAssertionsThatGiveZero) {
    const FileTime past = LAST_SECONDS_2001 + SECOND;
    EXPECT_ASSERTION(TimeFileTimeToSecondsSince2001(past),
                     "Time value 169177480960000000 (0x2590a05c89dc000) is out of range for seconds-since-2001 format");
    // One tick before the epoch is already out of range; the message gives the raw value in
    // decimal and hex.
    EXPECT_ASSERTION(TimeFileTimeToMinutesSince2001(TIME_FILETIME_2001 - 1),
                     "Time value 126227807999999999 (0x1c07385c89dbfff) is out of range for minutes-since-2001 format");
    EXPECT_ASSERTION(TimeFileTimeToUnix(1), "Time value 1 (0x1) is out of range for unix format");
    EXPECT_ASSERTION(TimeFileTimeToDesc(nullptr, 0), "desc");
}

/*
 * Turns durations, clock times and dates into coded text by filling numbers and names into format
 * texts chosen by id. Durations are split by ConstTimeDurationUnit, which picks the largest
 * fitting unit, and the longer form repeats that on the remainder. The clock functions for
 * durations all end in FormatClock, which works in milliseconds. Dates and times of day first go
 * from UTC to local time through LocalDesc. Fields that need leading zeros are written by Digits
 * and passed as literals, while names are passed as nested coded text.
 */
#include "Vara/Const/ConstTime.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Const/ConstTxt.h"

namespace {

// Format texts of the string files.
constexpr uint32_t TEXT_DURATION_UNIT = 49177;    // %num1% %str1%
constexpr uint32_t TEXT_EMPTY = 49789;
constexpr uint32_t TEXT_JOINER = 49779;
constexpr uint32_t TEXT_SECONDS = 49787;          // %str1%
// Used instead of TEXT_SECONDS when the milliseconds are shown; the result fills the seconds place
// of either clock format.
constexpr uint32_t TEXT_SECONDS_MS = 641119;      // %str1%.%str2%
constexpr uint32_t TEXT_CLOCK_HOURS = 48612;      // %str1%:%str2%:%str3%
// Has no %str1%, so FormatClock passes the minutes in the same place as in the format with hours.
constexpr uint32_t TEXT_CLOCK_MINUTES = 46818;    // %str2%:%str3%
constexpr uint32_t TEXT_DATE_LONG = 47985;
constexpr uint32_t TEXT_DATE_SHORT = 46200;
constexpr uint32_t TEXT_TIME_AM_PM = 185890;
constexpr uint32_t TEXT_TIME = 47506;
constexpr uint32_t TEXT_BEFORE_NOON = 46680;
constexpr uint32_t TEXT_FROM_NOON = 47277;

// Indexed by ConstTimeUnit and sorted from largest to smallest, which the search in
// ConstTimeDurationUnit needs. The final 1 lets the seconds take any remainder.
constexpr uint32_t UNIT_SECONDS[CONST_TIME_UNITS] = {31536000, 2592000, 604800, 86400, 3600, 60, 1};
// The row is chosen by secondSet and the column by ConstTimeUnit, so both rows must keep the order
// of UNIT_SECONDS.
constexpr uint32_t UNIT_NAMES[2][CONST_TIME_UNITS] = {
    {49318, 49161, 47307, 49355, 48222, 48963, 47546},
    {46769, 46369, 47796, 46447, 47713, 47578, 47687},
};
constexpr uint32_t s_dayStr[7] = {47895, 47318, 48699, 47581, 48435, 48537, 46897};
// Months count from 1, so entry 0 is a filler holding the "no text" id and the month indexes the
// table directly.
constexpr uint32_t s_monthStr[13] = {TEXT_MAX_TEXT_STRS, 47599, 48104, 47398, 46703, 46965, 47146,
                                     48540,              47913, 48149, 48651, 48996, 46932};
constexpr uint32_t s_monthStr2[13] = {TEXT_MAX_TEXT_STRS, 48332, 49207, 47595, 49068, 47060, 46526,
                                      47241,              48443, 46470, 49400, 46473, 48016};

constexpr uint32_t MS_PER_HOUR = 3600000;
constexpr uint32_t MS_PER_MINUTE = 60000;

// A number as literal text, in decimal with leading zeros to at least the
// width ("%u", "%02u" or "%03u"). Written digit by digit: clocks are made
// every second.
struct Digits {
    Digits(uint32_t value, unsigned width) {
        // Ten places hold the largest 32-bit number, 4294967295. The digits come out last first
        // and are turned round below.
        char16_t reversed[10];
        unsigned n = 0;
        // The loop body runs before the test, so 0 still yields one digit.
        do {
            reversed[n++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value);
        unsigned at = 0;
        // Pads only up to the width and never cuts: 7 with width 2 becomes "07", 125 stays "125".
        // The text buffer holds 11 characters and the terminator, so the width must not exceed 11.
        for (; n + at < width; ++at)
            text[at] = u'0';
        while (n)
            text[at++] = reversed[--n];
        text[at] = 0;
    }
    TextLiteral Literal() const { return TextLiteral(text); }
    char16_t text[12];
};

TextCoded UnitText(uint32_t count, unsigned unit, bool secondSet) {
    return TextEncodeStrWithParams(TEXT_DURATION_UNIT,
                                   {TextParam::Number(1, count),
                                    TextParam::Coded(13, TextEncodeStr(UNIT_NAMES[secondSet ? 1 : 0][unit]))});
}

TimeDesc LocalDesc(FileTime utc) {
    TimeDesc desc = {};
    TimeFileTimeToDesc(&desc, TimeFileTimeToLocal(utc));
    return desc;
}

}  // namespace

unsigned ConstTimeDurationUnit(uint32_t seconds, uint32_t* value) {
    unsigned unit = 0;
    // Stops at seconds even when the duration is 0, giving the unit second with count 0 and
    // keeping the index inside the table. 5400 stops at hours with count 1.
    while (unit < CONST_TIME_UNIT_SECOND && UNIT_SECONDS[unit] > seconds)
        ++unit;
    *value = seconds / UNIT_SECONDS[unit];
    return unit;
}

// Lets a caller skip rebuilding a single-unit text: 3600 and 7199 both read as one hour and give
// false, while 59 and 60 differ in unit and give true.
bool ConstTimeDurationDiffers(uint32_t secondsA, uint32_t secondsB) {
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    const unsigned unitA = ConstTimeDurationUnit(secondsA, &valueA);
    const unsigned unitB = ConstTimeDurationUnit(secondsB, &valueB);
    return unitA != unitB || valueA != valueB;
}

TextCoded ConstTimeFormatDurationUnit(uint32_t seconds, bool secondSet) {
    uint32_t value = 0;
    const unsigned unit = ConstTimeDurationUnit(seconds, &value);
    return UnitText(value, unit, secondSet);
}

TextCoded ConstTimeFormatDuration(uint32_t seconds, int maxUnits, bool secondSet) {
    if (!seconds)
        return UnitText(0, CONST_TIME_UNIT_SECOND, secondSet);
    TextCoded coded = TextEncodeStr(TEXT_EMPTY);
    uint32_t rest = seconds;
    // Takes the largest unit from what is left on each pass. 90061 with maxUnits 2 gives one day,
    // leaves 3661, gives one hour and stops. Units with a zero count are passed over, so 86401
    // reads as a day and a second.
    for (int units = 1;; ++units) {
        uint32_t count = 0;
        const unsigned unit = ConstTimeDurationUnit(rest, &count);
        coded = TextAppendStrWithParams(
            coded, TEXT_DURATION_UNIT,
            {TextParam::Number(1, count),
             TextParam::Coded(13, TextEncodeStr(UNIT_NAMES[secondSet ? 1 : 0][unit]))});
        rest -= count * UNIT_SECONDS[unit];
        // Counting starts at 1, so a maxUnits of 0 or less never matches and the loop runs until
        // nothing is left. Leaving before the joiner is added keeps it from trailing the text.
        if (!rest || units == maxUnits)
            return coded;
        coded = TextAppendStr(coded, TEXT_JOINER);
    }
}

TextCoded ConstTimeFormatDurationUnits(uint32_t seconds, int maxUnits, bool secondSet) {
    return ConstTimeFormatDuration(seconds, maxUnits, secondSet);
}

namespace {

// Milliseconds in 64 bits: durations in seconds pass 32 bits once multiplied.
TextCoded FormatClock(uint64_t milliseconds, bool twoDigitHours, bool showMilliseconds) {
    const uint32_t hours = static_cast<uint32_t>(milliseconds / MS_PER_HOUR);
    uint32_t rest = static_cast<uint32_t>(milliseconds % MS_PER_HOUR);
    const uint32_t minutes = rest / MS_PER_MINUTE;
    rest %= MS_PER_MINUTE;
    const uint32_t secondsPart = rest / 1000;
    const uint32_t millisecondsPart = rest % 1000;

    const Digits secondsDigits(secondsPart, 2);
    TextCoded secondsText;
    // Milliseconds that are not zero are shown even when the caller did not ask; the flag only
    // adds them when they are zero.
    if (millisecondsPart || showMilliseconds) {
        const Digits msDigits(millisecondsPart, 3);
        secondsText = TextEncodeStrWithParams(
            TEXT_SECONDS_MS, {TextParam::Literal(7, secondsDigits.Literal()), TextParam::Literal(8, msDigits.Literal())});
    } else {
        secondsText = TextEncodeStrWithParams(TEXT_SECONDS, {TextParam::Literal(7, secondsDigits.Literal())});
    }
    if (hours) {
        const Digits hoursDigits(hours, twoDigitHours ? 2 : 1);
        const Digits minutesDigits(minutes, 2);
        return TextEncodeStrWithParams(TEXT_CLOCK_HOURS,
                                       {TextParam::Literal(7, hoursDigits.Literal()),
                                        TextParam::Literal(8, minutesDigits.Literal()), TextParam::Coded(15, secondsText)});
    }
    // Without hours the minutes lead the text, so twoDigitHours pads them instead: 65000 reads
    // 1:05 or 01:05.
    const Digits minutesDigits(minutes, twoDigitHours ? 2 : 1);
    return TextEncodeStrWithParams(TEXT_CLOCK_MINUTES,
                                   {TextParam::Literal(8, minutesDigits.Literal()), TextParam::Coded(15, secondsText)});
}

}  // namespace

TextCoded ConstTimeFormatClockMs(uint32_t milliseconds, bool twoDigitHours, bool showMilliseconds) {
    return FormatClock(milliseconds, twoDigitHours, showMilliseconds);
}

TextCoded ConstTimeFormatClock(uint32_t seconds) { return ConstTimeFormatClockEx(seconds, false); }

// Widening comes before the multiplication; from 4294968 seconds on the product no longer fits 32
// bits.
TextCoded ConstTimeFormatClockShort(uint32_t seconds) { return FormatClock(uint64_t{seconds} * 1000, false, false); }

TextCoded ConstTimeFormatClockEx(uint32_t seconds, bool twoDigitHours) {
    return FormatClock(uint64_t{seconds} * 1000, twoDigitHours, false);
}

TextCoded ConstTimeFormatDate(FileTime utc) {
    const TimeDesc desc = LocalDesc(utc);
    ASSERTMSG(static_cast<unsigned>(desc.dayOfWeek) < 7, "dayOfWeek < arrsize(s_dayStr)");
    // The remainder keeps the index within the seven names whatever the day value is.
    const uint32_t day = s_dayStr[static_cast<unsigned>(desc.dayOfWeek) % 7];
    return TextEncodeStrWithParams(TEXT_DATE_LONG,
                                   {TextParam::Coded(13, TextEncodeStr(day)),
                                    TextParam::Number(2, static_cast<uint32_t>(desc.day)),
                                    TextParam::Coded(15, ConstTimeMonthName(static_cast<unsigned>(desc.month), false)),
                                    TextParam::Number(4, static_cast<uint32_t>(desc.year))});
}

TextCoded ConstTimeFormatDateShort(FileTime utc) {
    const TimeDesc desc = LocalDesc(utc);
    return TextEncodeStrWithParams(TEXT_DATE_SHORT, {TextParam::Number(2, static_cast<uint32_t>(desc.day)),
                                                     TextParam::Number(3, static_cast<uint32_t>(desc.month)),
                                                     TextParam::Number(4, static_cast<uint32_t>(desc.year))});
}

TextCoded ConstTimeFormatTimeOfDay(FileTime utc, unsigned flags) {
    const bool use24 = flags & CONST_TIME_24_HOUR;
    const bool showAmPm = flags & CONST_TIME_SHOW_AM_PM;
    ASSERT(!showAmPm || !use24);
    const TimeDesc desc = LocalDesc(utc);
    // On the 12-hour clock 0 and 12 both read 12, and 13 reads 1.
    uint32_t hour = static_cast<uint32_t>(desc.hour);
    if (!use24) {
        hour %= 12;
        if (!hour)
            hour = 12;
    }
    const Digits hourDigits(hour, (flags & CONST_TIME_TWO_DIGIT_HOURS) ? 2 : 1);
    const Digits minuteDigits(static_cast<uint32_t>(desc.minute), 2);
    // The half of the day is taken from desc.hour, not from the reduced hour, which can no longer
    // tell 1 from 13. It is passed with both formats.
    return TextEncodeStrWithParams(
        showAmPm ? TEXT_TIME_AM_PM : TEXT_TIME,
        {TextParam::Literal(7, hourDigits.Literal()), TextParam::Literal(8, minuteDigits.Literal()),
         TextParam::Coded(15, TextEncodeStr(desc.hour < 12 ? TEXT_BEFORE_NOON : TEXT_FROM_NOON))});
}

TextCoded ConstTimeFormatTimeOfDayKind(FileTime utc, int clockKind) {
    // No kind asks for two-digit hours, so five past nine reads 9:05 on the 24-hour clock too.
    const unsigned flags = clockKind == 2 ? CONST_TIME_24_HOUR : clockKind == 1 ? CONST_TIME_SHOW_AM_PM : 0;
    return ConstTimeFormatTimeOfDay(utc, flags);
}

uint32_t ConstTimeMonthText(unsigned month, bool secondSet) {
    ASSERTMSG(month, "month");
    ASSERTMSG(month < sizeof s_monthStr / sizeof s_monthStr[0], "month < arrsize(s_monthStr)");
    // Repeats the asserted range, so that a bad month yields the "no text" id rather than an index
    // outside the tables.
    if (!month || month > 12)
        return GetMaxTextStrs();
    return secondSet ? s_monthStr2[month] : s_monthStr[month];
}

TextCoded ConstTimeMonthName(unsigned month, bool secondSet) {
    return TextEncodeStr(ConstTimeMonthText(month, secondSet));
}

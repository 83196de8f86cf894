#pragma once
// Time texts: durations, clock times and dates as coded text (TextFormat.h)
// from format texts of the string files, with the day, month and unit names
// as text ids. Results are scratch results of the calling thread (valid
// until its next TextFrameEnd).

#include <cstdint>

#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextFormat.h"

// Duration units: years of 365 days, months of 30 days, weeks, days, hours,
// minutes, seconds.
enum ConstTimeUnit : unsigned {
    CONST_TIME_UNIT_YEAR,
    CONST_TIME_UNIT_MONTH,
    CONST_TIME_UNIT_WEEK,
    CONST_TIME_UNIT_DAY,
    CONST_TIME_UNIT_HOUR,
    CONST_TIME_UNIT_MINUTE,
    CONST_TIME_UNIT_SECOND,
    CONST_TIME_UNITS,
};

// Flags of ConstTimeFormatTimeOfDay.
constexpr unsigned CONST_TIME_24_HOUR = 1;
constexpr unsigned CONST_TIME_SHOW_AM_PM = 2;
constexpr unsigned CONST_TIME_TWO_DIGIT_HOURS = 4;

// The largest unit not longer than the duration (seconds below a minute)
// and the whole count of it.
unsigned ConstTimeDurationUnit(uint32_t seconds, uint32_t* value);
// False when both durations read the same unit and count.
bool ConstTimeDurationDiffers(uint32_t secondsA, uint32_t secondsB);
// One unit: "%num1% %str1%" with the count and the unit's name (of the
// first or the second set of names).
TextCoded ConstTimeFormatDurationUnit(uint32_t seconds, bool secondSet);
// Up to maxUnits units (-1: no limit), largest first, joined.
TextCoded ConstTimeFormatDuration(uint32_t seconds, int maxUnits, bool secondSet);
// The same by the name the timer widgets use.
TextCoded ConstTimeFormatDurationUnits(uint32_t seconds, int maxUnits, bool secondSet);
// The clock text of a duration: hours, minutes and seconds, milliseconds
// when there are any or when asked.
TextCoded ConstTimeFormatClock(uint32_t seconds);
TextCoded ConstTimeFormatClockEx(uint32_t seconds, bool twoDigitHours);
TextCoded ConstTimeFormatClockMs(uint32_t milliseconds, bool twoDigitHours, bool showMilliseconds);
// The millisecond clock on whole seconds, its first field without a leading
// zero (durations of any length).
TextCoded ConstTimeFormatClockShort(uint32_t seconds);
// Dates in local time: the long form names the day and the month.
TextCoded ConstTimeFormatDate(FileTime utc);
TextCoded ConstTimeFormatDateShort(FileTime utc);
// The local time of day; flags CONST_TIME_* (24 hours and AM/PM exclude
// each other).
TextCoded ConstTimeFormatTimeOfDay(FileTime utc, unsigned flags);
// By clock kind: 2 a 24-hour clock, 1 a 12-hour clock with AM/PM, else a
// 12-hour clock without it.
TextCoded ConstTimeFormatTimeOfDayKind(FileTime utc, int clockKind);
// The month's (1-12) name as coded text and as its text id.
TextCoded ConstTimeMonthName(unsigned month, bool secondSet);
uint32_t ConstTimeMonthText(unsigned month, bool secondSet);

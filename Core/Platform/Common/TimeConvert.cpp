/*
 * Converts FileTime values to and from calendar fields, the compact 32-bit stored forms,
 * performance-counter counts and ISO 8601 text. Calendar work goes through one day count:
 * TimeFileTimeToDesc splits a value into days and second of day and passes the days to
 * CivilFromDays, while TimeDescToFileTime checks the fields and goes back through DaysFromCivil.
 * The narrowing conversions test the range first, so an out-of-range value becomes 0 rather than a
 * wrapped number. No state is kept here; the counter conversions divide by TimeGetPerfFrequency,
 * which must not be 0.
 */
#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"

namespace {

constexpr uint64_t TIME_MAX_32 = 0xFFFFFFFFull;
constexpr int64_t TIME_SECONDS_PER_DAY = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t TIME_DAYS_1601_TO_1970 = 134774;
// FileTime covers 1601 to 30827, like the system structure it mirrors.
constexpr int32_t TIME_YEAR_FIRST = 1601;
constexpr int32_t TIME_YEAR_LAST = 30827;

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end. 2001-01-01 becomes year 2000, era 5, day of era 306, and 5 * 146097 +
    // 306 - 719468 = 11323.
    year -= month <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down; yearOfEra
    // then stays within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61, 92
    // and so on.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
    int64_t year;
    unsigned month;
    unsigned day;
};

// The inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days;
// a change to one must be matched in the other.
constexpr CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // The corrections take out leap days so that the last day of a leap year does not count as the
    // next year. Day 1460 gives (1460 - 1) / 365 = 3, where a plain division would give 4.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February move back to the calendar year that DaysFromCivil took them from.
    return {static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

// Ties the calendar arithmetic to the epoch constants at compile time: a wrong constant stops the
// build.
static_assert(DaysFromCivil(1601, 1, 1) == -TIME_DAYS_1601_TO_1970);
static_assert(DaysFromCivil(2001, 1, 1) * TIME_SECONDS_PER_DAY ==
              static_cast<int64_t>(TIME_SECONDS_1601_TO_2001) - TIME_DAYS_1601_TO_1970 * TIME_SECONDS_PER_DAY);

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// Ch is deduced from both buffer and format, so the two must have the same character type. The
// null time prints as 1601-01-01T00:00:00Z.
template <class Ch>
int FormatIso8601(Ch* buffer, unsigned chars, FileTime value, const Ch* format) {
    TimeDesc desc;
    TimeFileTimeToDesc(&desc, value);
    return StrPrintf(buffer, chars, format, desc.year, desc.month, desc.day, desc.hour, desc.minute, desc.second);
}

}  // namespace

bool TimeIsValidSeconds2001(FileTime value) {
    // The limit is exact to the tick: a value even one tick past second 0xFFFFFFFF is refused,
    // though division would have cut it back to that second.
    return value - TIME_FILETIME_2001 <= TIME_MAX_32 * TIME_TICKS_PER_SECOND;
}

bool TimeIsValidMinutes2001(FileTime value) {
    return value - TIME_FILETIME_2001 <= TIME_MAX_32 * TIME_TICKS_PER_MINUTE;
}

bool TimeIsValidUnix(FileTime value) { return value - TIME_FILETIME_UNIX <= TIME_MAX_32 * TIME_TICKS_PER_SECOND; }

uint32_t TimeFileTimeToSecondsSince2001(FileTime value) {
    if (!TimeIsValidSeconds2001(value)) {
        ASSERTFMT(false, "Time value %llu (0x%llx) is out of range for seconds-since-2001 format", value, value);
        return 0;
    }
    return static_cast<uint32_t>((value - TIME_FILETIME_2001) / TIME_TICKS_PER_SECOND);
}

uint32_t TimeFileTimeToMinutesSince2001(FileTime value) {
    if (!TimeIsValidMinutes2001(value)) {
        ASSERTFMT(false, "Time value %llu (0x%llx) is out of range for minutes-since-2001 format", value, value);
        return 0;
    }
    // Dividing before subtracting loses nothing, because the 2001 epoch is a whole number of
    // minutes after 1601. 00:01:30 on 2001-01-01 gives 210379681 - 210379680 = 1.
    return static_cast<uint32_t>(value / TIME_TICKS_PER_MINUTE - TIME_MINUTES_1601_TO_2001);
}

uint32_t TimeFileTimeToUnix(FileTime value) {
    if (!TimeIsValidUnix(value)) {
        ASSERTFMT(false, "Time value %llu (0x%llx) is out of range for unix format", value, value);
        return 0;
    }
    return static_cast<uint32_t>((value - TIME_FILETIME_UNIX) / TIME_TICKS_PER_SECOND);
}

FileTime TimeSecondsSince2001ToFileTime(uint32_t seconds) {
    // The 64-bit constant widens the sum, so no 32-bit input overflows. Here 0 seconds means the
    // 2001 epoch itself, not the null time.
    return (seconds + TIME_SECONDS_1601_TO_2001) * TIME_TICKS_PER_SECOND;
}

void TimeFromSecondsSince2001(FileTime* out, uint32_t seconds) {
    *out = seconds ? TimeSecondsSince2001ToFileTime(seconds) : 0;
}

// Widened before multiplying: a 32-bit product would wrap after 429496 ms, about seven minutes.
uint64_t TimeMsToTicks(uint32_t milliseconds) { return static_cast<uint64_t>(milliseconds) * 10000; }

void TimeAdd(FileTime* out, FileTime a, FileTime b) { *out = a ? a + b : 0; }

// The null time is tested first because it lies before 1970 and would fail the range assertion.
uint32_t TimeToUnixSeconds(FileTime value) { return value ? TimeFileTimeToUnix(value) : 0; }

uint32_t TimeGetSecondsSince2001Utc() { return TimeFileTimeToSecondsSince2001(TimeGetFileTimeUtc()); }

// The counter runs at a high frequency, so count × 10^7 passes 64 bits within
// the first hour of uptime: every product is taken in 128 bits.
uint32_t TimePerfCounterToMs(int64_t count) {
    const unsigned __int128 product = static_cast<unsigned __int128>(static_cast<uint64_t>(count)) * 1000u;
    // Rounds down and keeps the low 32 bits, so the result wraps after about 49.7 days, like the
    // millisecond clock.
    return static_cast<uint32_t>(product / static_cast<uint64_t>(TimeGetPerfFrequency()));
}

float TimePerfCounterToSeconds(int64_t count) {
    return static_cast<float>(static_cast<double>(count) / static_cast<double>(TimeGetPerfFrequency()));
}

uint64_t TimePerfCounterToTicks(int64_t count) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(static_cast<uint64_t>(count)) * TIME_TICKS_PER_SECOND;
    return static_cast<uint64_t>(product / static_cast<uint64_t>(TimeGetPerfFrequency()));
}

int64_t TimeMsToPerfCounter(uint32_t milliseconds) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(milliseconds) * static_cast<uint64_t>(TimeGetPerfFrequency());
    // Rounds down, so a round trip can lose a millisecond: at a frequency of 1500, 1 ms becomes 1
    // count, which converts back to 0 ms.
    return static_cast<int64_t>(product / 1000u);
}

void TimeFileTimeToDesc(TimeDesc* desc, FileTime value) {
    ASSERT(desc);
    if (!desc)
        return;
    // Fractions of a second are dropped here, so converting the fields back gives the start of
    // that second.
    const uint64_t seconds = value / TIME_TICKS_PER_SECOND;
    const int64_t days = static_cast<int64_t>(seconds / TIME_SECONDS_PER_DAY);
    const uint32_t secondOfDay = static_cast<uint32_t>(seconds % TIME_SECONDS_PER_DAY);
    const CivilDate date = CivilFromDays(days - TIME_DAYS_1601_TO_1970);
    desc->year = static_cast<int32_t>(date.year);
    desc->month = static_cast<int32_t>(date.month);
    desc->day = static_cast<int32_t>(date.day);
    desc->dayOfWeek = static_cast<int32_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    desc->hour = static_cast<int32_t>(secondOfDay / 3600);
    desc->minute = static_cast<int32_t>(secondOfDay / 60 % 60);
    desc->second = static_cast<int32_t>(secondOfDay % 60);
}

FileTime TimeDescToFileTime(const TimeDesc& desc) {
    // The month is checked before the day because DaysInMonth relies on it. Second 60 is refused,
    // so a leap second is not a date here.
    if (desc.year < TIME_YEAR_FIRST || desc.year > TIME_YEAR_LAST || desc.month < 1 || desc.month > 12 ||
        desc.day < 1 || desc.day > DaysInMonth(desc.year, desc.month) || desc.hour < 0 || desc.hour > 23 ||
        desc.minute < 0 || desc.minute > 59 || desc.second < 0 || desc.second > 59)
        return 0;
    const int64_t days = DaysFromCivil(desc.year, static_cast<unsigned>(desc.month), static_cast<unsigned>(desc.day)) +
                         TIME_DAYS_1601_TO_1970;
    const uint64_t seconds = static_cast<uint64_t>(days) * TIME_SECONDS_PER_DAY +
                             static_cast<uint64_t>(desc.hour) * 3600 + static_cast<uint64_t>(desc.minute) * 60 +
                             static_cast<uint64_t>(desc.second);
    return seconds * TIME_TICKS_PER_SECOND;
}

int TimeFormatIso8601(char* buffer, unsigned chars, FileTime value) {
    return FormatIso8601(buffer, chars, value, "%4d-%02d-%02dT%02d:%02d:%02dZ");
}

int TimeFormatIso8601(char16_t* buffer, unsigned chars, FileTime value) {
    return FormatIso8601(buffer, chars, value, u"%4d-%02d-%02dT%02d:%02d:%02dZ");
}

// A 24-hour conversion decides at once, even after a 12-hour one; a 12-hour one is only remembered
// until the end. "%I:%M %p" gives 1, "%H:%M" gives 2, and a null or empty format gives 0.
int TimeClassifyClockFormat(const char* format) {
    bool twelveHour = false;
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%' || !p[1])
            continue;
        // Stepping onto the next character also consumes the second sign of "%%", so the H in
        // "%%H" is read as plain text.
        ++p;
        // Skip the flags and width that glibc allows between % and the conversion.
        while (*p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#' || *p == 'E' || *p == 'O' ||
               (*p >= '1' && *p <= '9'))
            ++p;
        switch (*p) {
            case 'H':
            case 'k':
            case 'R':
            case 'T':
                return 2;
            case 'I':
            case 'l':
            case 'p':
            case 'P':
            case 'r':
                twelveHour = true;
                break;
            default:
                break;
        }
        // The format ended inside a conversion, as in "%-"; the loop's own increment would step
        // past the terminator.
        if (!*p)
            break;
    }
    return twelveHour ? 1 : 0;
}

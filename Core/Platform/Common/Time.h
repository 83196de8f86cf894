#pragma once
// Clocks and the conversions between the program's time formats.
//
// FileTime: unsigned 64-bit count of 100-ns ticks since 1601-01-01 00:00:00
// UTC; 0 is the null time. The compact stored forms are 32-bit: seconds or
// minutes since 2001-01-01 UTC, and Unix seconds. The millisecond clock is a
// 32-bit tick that wraps: intervals are unsigned differences.

#include <cstdint>

using FileTime = uint64_t;

constexpr FileTime TIME_TICKS_PER_SECOND = 10000000;
constexpr FileTime TIME_TICKS_PER_MINUTE = 600000000;
constexpr FileTime TIME_FILETIME_2001 = 126227808000000000ull;  // 2001-01-01 00:00:00 UTC
constexpr FileTime TIME_FILETIME_UNIX = 116444736000000000ull;  // 1970-01-01 00:00:00 UTC
constexpr uint64_t TIME_SECONDS_1601_TO_2001 = 12622780800ull;
constexpr uint32_t TIME_MINUTES_1601_TO_2001 = 210379680;

// Calendar fields, all 32-bit, in this order.
struct TimeDesc {
    int32_t year;
    int32_t month;      // 1-12
    int32_t day;        // 1-31
    int32_t dayOfWeek;  // 0 = Sunday
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Reads the performance-counter frequency; asserts "result" when the clock
// cannot be read.
void TimeStartup();

// Clocks. TimeGetMs and TimeGetFileTimeUtc answer an installed override
// (tests and recorded event streams); the Raw and Real forms never do.
uint32_t TimeGetMs();
uint32_t TimeGetMsRaw();
int64_t TimeGetPerfCounter();
// The performance counter at the resolution of the system's tick (1 to 10
// ms), never ahead of TimeGetPerfCounter and a fraction of its cost: for
// stamps that are only ever compared in milliseconds.
int64_t TimeGetPerfCounterCoarse();
int64_t TimeGetPerfFrequency();
// The processor time the calling thread has used, in nanoseconds; false (and
// 0) when the system cannot tell. Only differences on one thread mean anything.
bool TimeGetThreadCpuTime(uint64_t* nanoseconds);
// The processor time the whole process has used (every thread of it), in
// nanoseconds; false (and 0) when the system cannot tell.
bool TimeGetProcessCpuTime(uint64_t* nanoseconds);
FileTime TimeGetFileTimeUtc();
FileTime TimeGetRealFileTimeUtc();
void TimeNowUtc(FileTime* out);
void TimeNowRealUtc(FileTime* out);
uint32_t TimeGetSecondsSince2001Utc();

// Installs the clock override: either procedure may be null, which leaves
// that clock to the system. TimeSetOverride(nullptr, nullptr) removes it.
using TimeMsProc = uint32_t (*)();
using TimeFileTimeProc = FileTime (*)();
void TimeSetOverride(TimeMsProc msProc, TimeFileTimeProc fileTimeProc);

// Range checks: true when the conversion would succeed. A time before the
// epoch wraps to a huge difference and is out of range.
bool TimeIsValidSeconds2001(FileTime value);
bool TimeIsValidMinutes2001(FileTime value);
bool TimeIsValidUnix(FileTime value);

// Out of range is a formatted assertion failure and gives 0.
uint32_t TimeFileTimeToSecondsSince2001(FileTime value);
uint32_t TimeFileTimeToMinutesSince2001(FileTime value);
uint32_t TimeFileTimeToUnix(FileTime value);
FileTime TimeSecondsSince2001ToFileTime(uint32_t seconds);

// 0 seconds gives the null time.
void TimeFromSecondsSince2001(FileTime* out, uint32_t seconds);
uint64_t TimeMsToTicks(uint32_t milliseconds);
// a + b; a null a stays null.
void TimeAdd(FileTime* out, FileTime a, FileTime b);
// The null time gives 0.
uint32_t TimeToUnixSeconds(FileTime value);

// Performance-counter conversions (exact for the whole counter range).
uint32_t TimePerfCounterToMs(int64_t count);
float TimePerfCounterToSeconds(int64_t count);
uint64_t TimePerfCounterToTicks(int64_t count);
int64_t TimeMsToPerfCounter(uint32_t milliseconds);

// Calendar fields in UTC; asserts "desc".
void TimeFileTimeToDesc(TimeDesc* desc, FileTime value);
// The FileTime of the fields (milliseconds 0); 0 when they are not a date.
// The day of the week is not read.
FileTime TimeDescToFileTime(const TimeDesc& desc);
// The same moment in local time.
FileTime TimeFileTimeToLocal(FileTime value);

// "%4d-%02d-%02dT%02d:%02d:%02dZ" of the UTC fields; the printf result.
int TimeFormatIso8601(char* buffer, unsigned chars, FileTime value);
int TimeFormatIso8601(char16_t* buffer, unsigned chars, FileTime value);

// 2 for a 24-hour clock, 1 for a 12-hour clock with AM/PM, else 0.
int TimeGetLocaleClockFormat();
// Classifies a POSIX time format (nl_langinfo's T_FMT) as above.
int TimeClassifyClockFormat(const char* format);
// Minutes to add to UTC to get local time now; 0 when unknown.
int TimeGetUtcOffsetMinutes();

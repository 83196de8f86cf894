/*
 * Reads the system clocks: milliseconds and nanoseconds from the monotonic clock, CPU time of the
 * thread or process, and wall time as a FileTime in 100 ns ticks. TimeGetMs and
 * TimeGetFileTimeUtc, and TimeNowUtc through the latter, ask a clock set by TimeSetOverride first;
 * the Raw and Real variants go straight to the system. The rest derives local time and the clock
 * format from the user's zone and locale.
 */
#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"

#include <atomic>
#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace {

// The counter is CLOCK_MONOTONIC in nanoseconds.
constexpr int64_t PERF_FREQUENCY = 1000000000;

// Set by tests from any thread; a release store publishes a clock, an
// acquire load finds it.
constinit std::atomic<TimeMsProc> s_msOverride{nullptr};
constinit std::atomic<TimeFileTimeProc> s_fileTimeOverride{nullptr};

int64_t ReadClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool ReadCpuClockNs(clockid_t clock, uint64_t* nanoseconds) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) {
        *nanoseconds = 0;
        return false;
    }
    *nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    return true;
}

FileTime ReadRealTime(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return 0;
    // One second and 500 ns after the Unix epoch gives TIME_TICKS_PER_SECOND + 5 on top of
    // TIME_FILETIME_UNIX.
    return static_cast<FileTime>(now.tv_sec) * TIME_TICKS_PER_SECOND + static_cast<FileTime>(now.tv_nsec) / 100 +
           TIME_FILETIME_UNIX;
}

// Seconds east of UTC at the given moment, from the local zone's rules.
bool LocalOffsetSeconds(time_t moment, long* offset) {
    tm local{};
    if (!localtime_r(&moment, &local))
        return false;
    *offset = local.tm_gmtoff;
    return true;
}

}  // namespace

void TimeStartup() {
    timespec resolution{};
    const bool result = clock_getres(CLOCK_MONOTONIC, &resolution) == 0;
    ASSERT(result);
}

void TimeSetOverride(TimeMsProc msProc, TimeFileTimeProc fileTimeProc) {
    // Null brings the real clock back. The two stores are separate, so another thread may briefly
    // see only the first one changed.
    s_msOverride.store(msProc, std::memory_order_release);
    s_fileTimeOverride.store(fileTimeProc, std::memory_order_release);
}

// Wraps after 2^32 ms, about 49.7 days, so compare two values by their signed difference: a
// deadline of 5 seen at 4294967290 is still 11 ms away.
uint32_t TimeGetMsRaw() { return static_cast<uint32_t>(ReadClockNs(CLOCK_MONOTONIC) / 1000000); }

uint32_t TimeGetMs() {
    if (const TimeMsProc proc = s_msOverride.load(std::memory_order_acquire))
        return proc();
    return TimeGetMsRaw();
}

int64_t TimeGetPerfCounter() { return ReadClockNs(CLOCK_MONOTONIC); }

// The monotonic clock as of the last tick: the same count without reading
// the time-stamp counter.
int64_t TimeGetPerfCounterCoarse() { return ReadClockNs(CLOCK_MONOTONIC_COARSE); }

int64_t TimeGetPerfFrequency() { return PERF_FREQUENCY; }

bool TimeGetThreadCpuTime(uint64_t* nanoseconds) { return ReadCpuClockNs(CLOCK_THREAD_CPUTIME_ID, nanoseconds); }

bool TimeGetProcessCpuTime(uint64_t* nanoseconds) { return ReadCpuClockNs(CLOCK_PROCESS_CPUTIME_ID, nanoseconds); }

FileTime TimeGetFileTimeUtc() {
    if (const TimeFileTimeProc proc = s_fileTimeOverride.load(std::memory_order_acquire))
        return proc();
    return ReadRealTime(CLOCK_REALTIME);
}

FileTime TimeGetRealFileTimeUtc() { return ReadRealTime(CLOCK_REALTIME); }

void TimeNowUtc(FileTime* out) { *out = TimeGetFileTimeUtc(); }

void TimeNowRealUtc(FileTime* out) { *out = TimeGetRealFileTimeUtc(); }

FileTime TimeFileTimeToLocal(FileTime value) {
    // Signed, so a moment before 1970 becomes negative seconds. The zone's rules are asked for
    // this moment and not for now, which picks the right daylight saving offset.
    const int64_t unixSeconds =
        static_cast<int64_t>(value / TIME_TICKS_PER_SECOND) - static_cast<int64_t>(TIME_FILETIME_UNIX / TIME_TICKS_PER_SECOND);
    long offset = 0;
    if (!LocalOffsetSeconds(static_cast<time_t>(unixSeconds), &offset))
        return value;
    return value + static_cast<FileTime>(static_cast<int64_t>(offset) * static_cast<int64_t>(TIME_TICKS_PER_SECOND));
}

int TimeGetUtcOffsetMinutes() {
    long offset = 0;
    if (!LocalOffsetSeconds(time(nullptr), &offset))
        return 0;
    // Positive east of UTC: 19800 seconds give 330. A failed lookup also answers 0, the same as
    // UTC.
    return static_cast<int>(offset / 60);
}

int TimeGetLocaleClockFormat() {
    // The user's locale without changing the process's own.
    const locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return 0;
    // The format string belongs to the locale, so it has to be classified before freelocale.
    const int format = TimeClassifyClockFormat(nl_langinfo_l(T_FMT, locale));
    freelocale(locale);
    return format;
}

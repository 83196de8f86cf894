#pragma once
// A clock that tests set by hand: while a CFakeClock lives, TimeGetMs and
// TimeGetFileTimeUtc answer its values instead of the system's.

#include "Core/Platform/Common/Time.h"

#include <atomic>

class CFakeClock {
public:
    explicit CFakeClock(uint32_t ms = 0, FileTime fileTime = TIME_FILETIME_2001) {
        s_ms = ms;
        s_fileTime = fileTime;
        TimeSetOverride(&GetMs, &GetFileTime);
    }
    ~CFakeClock() { TimeSetOverride(nullptr, nullptr); }
    CFakeClock(const CFakeClock&) = delete;
    CFakeClock& operator=(const CFakeClock&) = delete;

    static void SetMs(uint32_t ms) { s_ms = ms; }
    static void AdvanceMs(uint32_t ms) { s_ms += ms; }
    static uint32_t Ms() { return s_ms; }
    static void SetFileTime(FileTime value) { s_fileTime = value; }

private:
    static uint32_t GetMs() { return s_ms; }
    static FileTime GetFileTime() { return s_fileTime; }

    static inline std::atomic<uint32_t> s_ms{0};
    static inline std::atomic<FileTime> s_fileTime{0};
};

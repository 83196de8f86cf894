#pragma once
// What the event tests share: the start-ups of the modules an event context
// needs, and a frame clock that the test sets by hand. Sleeps on that clock
// move it forward instead of waiting.

#include <atomic>
#include <cstdint>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"

inline void EvtTestStartup() {
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    TimeEventStartup();
    EvtStartup();
}

class CEvtTestClock {
public:
    explicit CEvtTestClock(uint32_t ms = 1000) {
        s_ms = ms;
        s_sleeps = 0;
        s_overslept = false;
        static constexpr EvtFrameClock clock = {&GetMs, &GetRealTime, &Sleep};
        EvtSetFrameClock(&clock);
    }
    ~CEvtTestClock() { EvtSetFrameClock(nullptr); }
    CEvtTestClock(const CEvtTestClock&) = delete;
    CEvtTestClock& operator=(const CEvtTestClock&) = delete;

    static void Set(uint32_t ms) { s_ms = ms; }
    static void Advance(uint32_t ms) { s_ms += ms; }
    static uint32_t Ms() { return s_ms; }
    static FileTime RealTime() { return TIME_FILETIME_2001 + uint64_t{s_ms} * 10000; }

    static inline std::atomic<uint32_t> s_ms{0};
    static inline std::atomic<unsigned> s_sleeps{0};
    static inline std::atomic<uint32_t> s_slept{0};
    static inline std::atomic<bool> s_overslept{false};
    // The deadline the wait under test must not sleep past.
    static inline std::atomic<uint32_t> s_deadline{0};

private:
    static uint32_t GetMs() { return s_ms; }
    static FileTime GetRealTime() { return RealTime(); }
    static void Sleep(uint32_t ms) {
        ++s_sleeps;
        s_slept += ms;
        s_ms += ms;
        if (s_deadline && static_cast<int32_t>(s_ms - s_deadline) > 0)
            s_overslept = true;
    }
};

// Runs frames of a context on the calling thread at the test clock.
inline bool EvtTestRunFrame(EvtContext* context, uint32_t advanceMs = 16) {
    CEvtTestClock::Advance(advanceMs);
    return EvtRunFrame(context, CEvtTestClock::Ms(), CEvtTestClock::RealTime());
}

#pragma once
// The test thread as the audio thread, and a clock the test advances: each
// Frame(ms) is one audio frame of that length.

#include <gtest/gtest.h>

#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuUtil.h"

namespace AuTest {

class FrameClock {
public:
    void Start() {
        s_now = 1000;
        AuTimeSetSource(Now);
        AuTimeReset();
        AuSetAudioThread(ThreadGetCurrentId());
    }
    void Stop() {
        AuTimeSetSource(nullptr);
        AuResetThreads();
    }
    // Advances the clock and takes the frame's delta (at most 200 ms).
    void Frame(uint32_t ms) {
        s_now += ms;
        AuTimeUpdate();
    }

private:
    static uint32_t Now() { return s_now; }
    static inline uint32_t s_now = 0;
};

}  // namespace AuTest

#pragma once
// The "Audio Stream" thread: opens sources in the background (disk files,
// whole decodes), decodes streamed voices ahead into their rings and calls
// the PCM producers. The render path only ever reads what it prepared.

#include <atomic>
#include <cstdint>

#include "Core/Collections/List.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/Mix/AuMixInternal.h"

class CThread;

// How long the thread sleeps with full streams before it looks again
// unwoken (a safety net: every change that makes work wakes it).
constexpr uint32_t AU_STREAM_IDLE_WAIT_MS = 100;

class CAuMixStreamer {
public:
    bool Start(uint32_t idleWaitMs = AU_STREAM_IDLE_WAIT_MS);
    void Stop();

    // Sources to open or decode whole; the source's status says when done.
    void QueueLoad(AuSource* source);
    // Streams to keep filled; Remove waits until the thread lets go of it.
    void Add(AuStream* stream);
    void Remove(AuStream* stream);
    // The thread sleeps while every stream is full: a seek, or a render that
    // read from a stream, wakes it (any thread, the render thread included).
    void Wake();
    float CpuPercent() const { return m_cpuPercent.load(std::memory_order_relaxed); }

    // Loads a source on the calling thread (used when no thread runs).
    static void LoadSource(AuSource* source);
    // Fills one stream as far as its ring allows.
    static void FillStream(AuStream* stream);

private:
    static unsigned ThreadProc(class IThread* thread, void* argument);
    void Run(class IThread* thread);

    CThread* m_thread = nullptr;
    uint32_t m_idleWaitMs = AU_STREAM_IDLE_WAIT_MS;
    CCriticalSection m_lock;
    TList<AuStream> m_streams{static_cast<int>(offsetof(AuStream, link))};
    TArray<AuSource*> m_loads;
    std::atomic<float> m_cpuPercent{0.0f};
};

// A stream for one voice of a streamed source; null when it cannot open.
AuStream* AuStreamCreate(AuSource* source);
void AuStreamDestroy(AuStream* stream);

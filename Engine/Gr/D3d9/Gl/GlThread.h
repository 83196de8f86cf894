#pragma once
// The thread that owns a device's OpenGL context. A GL context is current
// on one thread only; the device is called from the render thread and, after
// a flush, from the main thread, so every call that touches GL is forwarded
// here and the caller waits for it. Calls from several threads queue in
// arrival order.

#include <atomic>
#include <cstdint>

#include "Core/Platform/Common/Sync.h"

class CThread;

// The calls that crossed to a GL thread, process-wide, and how long their
// callers waited for them (performance-counter ticks): from the thread that
// started the GL thread (the device's creator, the main thread) and from
// the others (the render thread).
struct GlThreadWaits {
    uint64_t calls, creatorCalls;
    int64_t ticks, creatorTicks;
};
GlThreadWaits GlThreadGetWaits();

class CGlThread {
public:
    CGlThread() = default;
    ~CGlThread();
    CGlThread(const CGlThread&) = delete;
    CGlThread& operator=(const CGlThread&) = delete;

    // Starts the thread; false when it could not.
    bool Start(const char16_t* name);
    // Runs what is queued, then ends the thread and waits for it.
    void Stop();

    // Runs proc(argument) on the thread and returns when it has run. On the
    // thread itself it runs at once.
    void Call(void (*proc)(void*), void* argument);
    template <class F>
    void Run(F&& f) {
        Call([](void* p) { (*static_cast<F*>(p))(); }, &f);
    }
    bool OnThread() const;

private:
    struct Job {
        void (*proc)(void*);
        void* argument;
        CEvent done{false, false};
        Job* next;
    };
    static unsigned Main(class IThread* thread, void* argument);

    CCriticalSection m_lock;
    CEvent m_wake{false, true};
    Job* m_head = nullptr;
    Job* m_tail = nullptr;
    bool m_stop = false;
    CThread* m_thread = nullptr;
    std::atomic<uint64_t> m_threadId{0};
    uint64_t m_creatorId = 0;
    CEvent m_started{false, false};
};

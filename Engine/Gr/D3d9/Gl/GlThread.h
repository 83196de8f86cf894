#pragma once
// The thread that owns a device's OpenGL context. A GL context is current
// on one thread only; the device is called from the render thread and, after
// a flush, from the main thread, so every call that touches GL is forwarded
// here. A call whose caller needs its result (or must not change what it
// reads until it has run) waits for it; one that needs nothing back is
// posted and the caller goes on. Calls from several threads queue in
// arrival order, posted and waited alike: a waited call runs after every
// call posted before it.
//
// A device that one thread alone calls needs no such thread: started on
// the caller (StartOnCaller), every call runs at once where it is made, the
// context current there, with no hand-off to wait for.

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"

class CThread;

// The calls that crossed to a GL thread, process-wide, and how long their
// callers waited for them (performance-counter ticks): from the thread that
// started the GL thread (the device's creator) and from the others; and
// the calls posted without a wait; how long the GL threads ran calls
// (what of the waits was the calls' own work rather than the hand-off);
// and the calls that ran on their callers, with how long they took.
struct GlThreadWaits {
    uint64_t calls, creatorCalls;
    int64_t ticks, creatorTicks;
    uint64_t posted;
    int64_t runTicks;
    uint64_t callerCalls;
    int64_t callerTicks;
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
    // Starts no thread: the calls run on their caller, timed as such.
    void StartOnCaller();
    bool OnCaller() const { return m_onCaller; }
    // Runs what is queued, then ends the thread and waits for it.
    void Stop();

    // Runs proc(argument) on the thread and returns when it has run. On the
    // thread itself it runs at once.
    void Call(void (*proc)(void*), void* argument);
    template <class F>
    void Run(F&& f) {
        Call([](void* p) { (*static_cast<F*>(p))(); }, &f);
    }
    // Queues f (copied: what it reads must be its own) to run on the thread
    // and returns at once. On the thread itself, or before Start, it runs at
    // once.
    template <class F>
    void Post(F&& f) {
        using Body = std::decay_t<F>;
        if (!m_thread || OnThread()) {
            Run(std::forward<F>(f));
            return;
        }
        struct Posted {
            Job job;
            Body body;
        };
        Posted* posted = MemNew<Posted>(MemCategoryGetDDI(), Posted{{}, Body(std::forward<F>(f))});
        posted->job.proc = [](void* p) {
            Posted* self = static_cast<Posted*>(p);
            self->body();
            MemDelete(self);
        };
        posted->job.argument = posted;
        Enqueue(&posted->job, true);
    }
    bool OnThread() const;

private:
    struct Job {
        void (*proc)(void*) = nullptr;
        void* argument = nullptr;
        CEvent* done = nullptr;  // posted: none (the job frees itself)
        Job* next = nullptr;
    };
    void Enqueue(Job* job, bool posted);
    static unsigned Main(class IThread* thread, void* argument);

    CCriticalSection m_lock;
    CEvent m_wake{false, true};
    Job* m_head = nullptr;
    Job* m_tail = nullptr;
    bool m_stop = false;
    CThread* m_thread = nullptr;
    std::atomic<uint64_t> m_threadId{0};
    uint64_t m_creatorId = 0;
    bool m_onCaller = false;
    CEvent m_started{false, false};
};

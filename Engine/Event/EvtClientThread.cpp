/*
 * Runs the interactive context on a thread of its own. EvtCreateClientContext builds the context
 * on the caller's thread and hands it to the new thread, which publishes it and runs frames until
 * one reports that the context is gone. The frame functions find the context through the published
 * pointer, and EvtWaitClientThread finally joins and releases the thread.
 */
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Event/EvtInt.h"

namespace {

constexpr unsigned CLIENT_THREAD_STACK_BYTES = 0x40000;
constexpr int CLIENT_THREAD_PRIORITY = 4;  // above normal

// The client loop's globals, one set per process. The thread and the context
// are published with release stores for other threads' acquire loads.
constinit std::atomic<CThread*> s_clientThread{nullptr};
// Null before the thread publishes its context and again after the last frame; EvtRunClientFrame
// then returns 0 at once.
constinit std::atomic<EvtContext*> s_interactiveContext{nullptr};
// Plain pointers suffice: both are written before the thread that reads them is created.
constinit EvtThreadCallback s_startCallback = nullptr;
constinit EvtThreadCallback s_exitCallback = nullptr;

unsigned EvtContextThreadProc(IThread* thread, void* argument) {
    (void)thread;
    ThreadSetPriority(nullptr, CLIENT_THREAD_PRIORITY);
    // Published ahead of the start callback, which may therefore already run frames.
    s_interactiveContext.store(static_cast<EvtContext*>(argument), std::memory_order_release);
    if (s_startCallback)
        s_startCallback();
    while (EvtRunClientFrameAndWait()) {
    }
    ASSERT(!s_interactiveContext.load(std::memory_order_relaxed));
    if (s_exitCallback)
        s_exitCallback();
    return 0;
}

}  // namespace

void EvtCreateClientContext(EvtHandler createHandler, uint32_t extraBytes, const void* extraData,
                            EvtThreadCallback startCallback, EvtThreadCallback exitCallback) {
    ASSERT(!PropContextGet());
    ASSERT(createHandler);
    EvtContext* context =
        EvtContextCreate(EVT_CONTEXT_INTERACTIVE, 0, createHandler, extraBytes, extraData, nullptr, nullptr);
    s_startCallback = startCallback;
    s_exitCallback = exitCallback;
    CThread* thread = nullptr;
    ThreadCreateEx(EvtContextThreadProc, context, u"ClientContextThreadProc", CLIENT_THREAD_STACK_BYTES, &thread);
    s_clientThread.store(thread, std::memory_order_release);
}

int EvtRunClientFrame() {
    EvtContext* context = s_interactiveContext.load(std::memory_order_acquire);
    if (!context)
        return 0;
    const uint32_t nowMs = EvtClockGetMs();
    const FileTime realTime = EvtClockGetRealTime();
    bool more;
    {
        // A report raised inside the frame carries the context's section.
        CErrorGuard guard(EvtGetCrashReportSection());
        more = EvtRunFrame(context, nowMs, realTime);
    }
    // EvtRunFrame has destroyed the context by now, so the pointer must not be used again.
    if (!more)
        s_interactiveContext.store(nullptr, std::memory_order_release);
    return more ? 1 : 0;
}

int EvtRunClientFrameAndWait() {
    // Read before the frame so that its work counts towards the period: at 60 fps the period is 16
    // ms, and a frame that took 10 ms leaves 6 to wait.
    const uint32_t startMs = EvtClockGetMs();
    const int more = EvtRunClientFrame();
    if (const uint32_t periodMs = EvtGetFramePeriodMs())
        EvtWaitFramePeriod(startMs, periodMs);
    return more;
}

void EvtWaitClientThread() {
    // The exchange hands the stored reference to exactly one caller; a second call finds null and
    // does nothing.
    const TRef<CThread> thread = TRef<CThread>::Adopt(s_clientThread.exchange(nullptr, std::memory_order_acq_rel));
    if (thread)
        thread->StopAndWait();
}

// Stays true after the thread's loop has ended, until EvtWaitClientThread takes the pointer.
bool EvtClientThreadExists() { return s_clientThread.load(std::memory_order_acquire) != nullptr; }

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Event/EvtInt.h"

namespace {

constexpr unsigned CLIENT_THREAD_STACK_BYTES = 0x40000;
constexpr int CLIENT_THREAD_PRIORITY = 4;  // above normal

// The client loop's globals, one set per process.
constinit CThread* s_clientThread = nullptr;
constinit EvtContext* s_interactiveContext = nullptr;
constinit EvtThreadCallback s_startCallback = nullptr;
constinit EvtThreadCallback s_exitCallback = nullptr;

unsigned EvtContextThreadProc(IThread* thread, void* argument) {
    (void)thread;
    ThreadSetPriority(nullptr, CLIENT_THREAD_PRIORITY);
    __atomic_store_n(&s_interactiveContext, static_cast<EvtContext*>(argument), __ATOMIC_RELEASE);
    if (s_startCallback)
        s_startCallback();
    while (EvtRunClientFrameAndWait()) {
    }
    ASSERT(!s_interactiveContext);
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
    __atomic_store_n(&s_clientThread, thread, __ATOMIC_RELEASE);
}

int EvtRunClientFrame() {
    EvtContext* context = __atomic_load_n(&s_interactiveContext, __ATOMIC_ACQUIRE);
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
    if (!more)
        __atomic_store_n(&s_interactiveContext, nullptr, __ATOMIC_RELEASE);
    return more ? 1 : 0;
}

int EvtRunClientFrameAndWait() {
    const uint32_t startMs = EvtClockGetMs();
    const int more = EvtRunClientFrame();
    if (const uint32_t periodMs = EvtGetFramePeriodMs())
        EvtWaitFramePeriod(startMs, periodMs);
    return more;
}

void EvtWaitClientThread() {
    CThread* thread = __atomic_exchange_n(&s_clientThread, nullptr, __ATOMIC_ACQ_REL);
    if (!thread)
        return;
    thread->StopAndWait();
    thread->Release();
}

bool EvtClientThreadExists() { return __atomic_load_n(&s_clientThread, __ATOMIC_ACQUIRE) != nullptr; }

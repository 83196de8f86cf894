#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Event/EvtInt.h"
#include "Engine/Event/EvtRecord.h"
#include "Services/PerfProfile/PpProfile.h"
#include "Services/TimeEvent/TimeEvent.h"

namespace {

// Settings of the loop that any thread may change: a release store
// publishes each, the loop's acquire load finds it.
struct FrameClockSlots {
    std::atomic<uint32_t (*)()> getMs{nullptr};
    std::atomic<FileTime (*)()> getRealTime{nullptr};
    std::atomic<void (*)(uint32_t)> sleep{nullptr};
};

constinit FrameClockSlots s_clock;
constinit std::atomic<unsigned> s_frameRate{0};
constinit std::atomic<uint32_t> s_framePeriodMs{0};
constinit std::atomic<bool> s_quit{false};
constinit std::atomic<EvtFrameWaiter> s_frameWaiter{nullptr};

// Dispatches every event queued at the take, in posting order; events that
// handlers post meanwhile wait for the next frame.
void EvtDrainQueue(EvtContext* context) {
    EvtQueueReader reader;
    EvtQueueTake(&context->m_queue, &reader);
    unsigned id;
    uint32_t ageMs;
    uint32_t bytes;
    bool isSource;
    while (const void* data = EvtQueueReaderNext(&reader, &id, &ageMs, &bytes, &isSource))
        EvtDispatchEvent(context, id, bytes, data, ageMs, isSource);
    EvtQueueReaderEnd(&reader);
}

}  // namespace

uint32_t EvtClockGetMs() {
    const auto getMs = s_clock.getMs.load(std::memory_order_acquire);
    return getMs ? getMs() : TimeGetMs();
}

FileTime EvtClockGetRealTime() {
    const auto getRealTime = s_clock.getRealTime.load(std::memory_order_acquire);
    return getRealTime ? getRealTime() : TimeGetRealFileTimeUtc();
}

void EvtSetFrameClock(const EvtFrameClock* clock) {
    const EvtFrameClock next = clock ? *clock : EvtFrameClock{};
    s_clock.getMs.store(next.getMs, std::memory_order_release);
    s_clock.getRealTime.store(next.getRealTime, std::memory_order_release);
    s_clock.sleep.store(next.sleep, std::memory_order_release);
}

void EvtSetFrameWaiter(EvtFrameWaiter waiter) { s_frameWaiter.store(waiter, std::memory_order_release); }

void EvtWaitFramePeriod(uint32_t startMs, uint32_t periodMs) {
    if (const EvtFrameWaiter waiter = s_frameWaiter.load(std::memory_order_acquire)) {
        const uint32_t passed = EvtClockGetMs() - startMs;
        if (passed < periodMs)
            waiter(periodMs - passed);
        return;
    }
    // The rest of the period is slept, never spun: an idle screen's frames
    // leave the processor alone between them (the system's sleep ends within
    // a fraction of a millisecond of the deadline; a later wake-up only
    // lengthens the frame it ends).
    const auto sleep = s_clock.sleep.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t passed = EvtClockGetMs() - startMs;
        if (passed >= periodMs)
            return;
        const uint32_t remaining = periodMs - passed;
        if (sleep)
            sleep(remaining);
        else
            ThreadSleep(remaining);
    }
}

void EvtSetFrameRate(unsigned fps) {
    s_frameRate.store(fps, std::memory_order_release);
    s_framePeriodMs.store(fps ? 1000u / fps : 0u, std::memory_order_release);
}

unsigned EvtGetFrameRate() { return s_frameRate.load(std::memory_order_acquire); }

uint32_t EvtGetFramePeriodMs() { return s_framePeriodMs.load(std::memory_order_acquire); }

void EvtQuit() {
    EvtContext* context = EvtContextFind();
    if (context && (context->m_flags & EVT_CONTEXT_CAPTURE))
        return;
    s_quit.store(true, std::memory_order_release);
    // A running client thread ends its loop on the request and signals the
    // exit once its context is gone: the main thread's shutdown must not
    // start while the client thread still uses the modules it shuts down.
    if (!EvtClientThreadExists())
        PlatformSignalExit();
}

bool EvtIsQuitRequested() { return s_quit.load(std::memory_order_acquire); }

void EvtDispatchEvent(EvtContext* context, unsigned id, uint32_t bytes, const void* data, uint32_t ageMs,
                      bool live) {
    (void)ageMs;  // no handler of this program reads the age
    EvtInputMirror(context, id, bytes, data);

    switch (id) {
    case EVENT_FRAME_BEGIN: {
        EventFrame frame;
        memcpy(&frame, data, sizeof frame);
        context->m_nowMs = TimeEventUpdate(frame.realTime, frame.timeMs);
        break;
    }
    case EVENT_TICK:
        // Due timers run ahead of the tick's handlers.
        EvtTimersRun(context, context->m_nowMs);
        break;
    case EVENT_CREATE: {
        EventCreate create;
        memcpy(&create, data, sizeof create);
        ASSERT(create.realTimeOverride == false);
        TimeEventSetRealTime(create.realTime, create.timeMs);
        context->m_flags |= EVT_CONTEXT_STARTED;
        context->m_nowMs = context->m_startMs = create.timeMs;
        break;
    }
    case EVENT_QUIT:
        context->m_flags |= EVT_CONTEXT_QUITTING;
        break;
    default:
        break;
    }

    if (context->m_recorder)
        context->m_recorder->Record(id, live, bytes, data);

    if (id < EVENTS) {
        context->m_flags &= ~EVT_CONTEXT_LIVE;
        if (live)
            context->m_flags |= EVT_CONTEXT_LIVE;
        context->m_handler.Call(id, live ? EVT_ARGS_LIVE : 0, bytes, data);
    }
}

bool EvtRunFrame(EvtContext* context, uint32_t nowMs, FileTime realTime) {
    ASSERT(context);
    // The frame step: capped at 500 ms; what the cap cut off is owed to later
    // frames and paid back at most up to the cap per frame.
    const int32_t elapsed = static_cast<int32_t>(nowMs - context->m_lastFrameMs);
    context->m_lastFrameMs = nowMs;
    const uint32_t step = elapsed <= 0                                          ? 0
                          : static_cast<uint32_t>(elapsed) < EVT_FRAME_MAX_MS ? static_cast<uint32_t>(elapsed)
                                                                                : EVT_FRAME_MAX_MS;
    uint32_t cut = elapsed <= 0 ? 0 : static_cast<uint32_t>(elapsed) - step;
    if ((context->m_flags & EVT_CONTEXT_INTERACTIVE) && cut > EVT_FRAME_MAX_MS)
        cut = EVT_FRAME_MAX_MS;
    context->m_catchUpMs += cut;
    const uint32_t room = EVT_FRAME_MAX_MS - step;
    const uint32_t extra = context->m_catchUpMs < room ? context->m_catchUpMs : room;
    context->m_catchUpMs -= extra;
    const EventFrame frame = {realTime, nowMs, step + extra};

    PropContextSet(context->m_propContext);
    if (context->m_flags & EVT_CONTEXT_INTERACTIVE)
        EvtInputPump(context);

    if (EvtIsQuitRequested()) {
        EvtDispatchEvent(context, EVENT_QUIT, 0, nullptr, 0, true);
    } else if (!(context->m_flags & EVT_CONTEXT_STARTED)) {
        EvtDrainQueue(context);
    } else {
        PerfRecordEvent(PERF_EVENT_FRAME_BEGIN, 0);
        EvtDispatchEvent(context, EVENT_FRAME_BEGIN, sizeof frame, &frame, 0, true);
        EvtDrainQueue(context);
        if (!(context->m_flags & EVT_CONTEXT_QUITTING)) {
            PerfRecordEvent(PERF_EVENT_FRAME_END, 0);
            EvtDispatchEvent(context, EVENT_TICK, sizeof frame, &frame, 0, true);
        }
    }

    if (context->m_sendStream && context->m_recorder)
        context->m_recorder->FlushToStream(context->m_sendStream);

    if (context->m_flags & EVT_CONTEXT_QUITTING) {
        PropContextDestroy(context->m_propContext);
        return false;
    }
    return true;
}

#pragma once
// What the event module's files share: the context, its handler table and its
// timer heap.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/List.h"
#include "Core/Collections/PriQ.h"
#include "Core/Collections/SpareList.h"
#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtQueue.h"

class EvtRecorder;

enum EvtHandlerKind : uint32_t {
    EVT_NODE_HANDLER = 0,
    EVT_NODE_MARKER = 1,  // the place of a running dispatch in the list
};

struct EvtHandlerNode {
    TLink<EvtHandlerNode> link;  // first: the lists find it at offset 0
    uint32_t kind;
    EvtHandler handler;
    int32_t priority;
    uint32_t declined[EVT_NET_DECLINE_SUBTYPES / 32];  // network sub-types this handler refused
};

// One ordered list of handlers per event id.
class EvtDispatch {
public:
    EvtDispatch();
    ~EvtDispatch();
    EvtDispatch(const EvtDispatch&) = delete;
    EvtDispatch& operator=(const EvtDispatch&) = delete;

    void Register(unsigned id, EvtHandler handler, int priority);
    void Unregister(unsigned id, EvtHandler handler);
    // Calls the handlers of the id in order; allocates nothing.
    void Call(unsigned id, uint32_t flags, uint32_t bytes, const void* data);

private:
    TList<EvtHandlerNode> m_lists[EVENTS];
    TSpareList<EvtHandlerNode> m_pool;
};

struct EvtTimerNode {
    EvtHandler handler;
    uint32_t param;
    uint32_t startMs;
    CPriority heap;  // keyed by the due time
};

class EvtTimerQueue {
public:
    EvtTimerQueue();
    ~EvtTimerQueue();
    EvtTimerQueue(const EvtTimerQueue&) = delete;
    EvtTimerQueue& operator=(const EvtTimerQueue&) = delete;

    void Add(EvtHandler handler, uint32_t param, uint32_t nowMs, uint32_t delayMs);
    void Remove(EvtHandler handler, uint32_t param);
    // Calls every timer due at nowMs, in due order.
    void Run(uint32_t nowMs);
    unsigned Count() const { return m_heap.Count(); }

private:
    TPriQ<EvtTimerNode, TPriQLessWrapMs> m_heap;
    TSpareList<EvtTimerNode> m_pool;
};

struct EvtContext {
    uint32_t m_mapId = 0;
    uint32_t m_flags = 0;
    PropContext* m_propContext = nullptr;
    EvtDispatch m_handler;
    EvtQueue m_queue;
    EvtTimerQueue m_timers;
    uint32_t m_lastFrameMs = 0;
    uint32_t m_mapSetMs = 0;
    uint32_t m_catchUpMs = 0;
    uint32_t m_nowMs = 0;
    uint32_t m_startMs = 0;
    FileTime m_realTime = 0;
    char16_t m_filePath[EVT_FILE_PATH_CHARS] = {};
    IEvtRecordStream* m_sendStream = nullptr;
    EvtRecorder* m_recorder = nullptr;
    TString<char16_t> m_eventsString;
};

// Calls the context's timers that are due at nowMs, in due order.
void EvtTimersRun(EvtContext* context, uint32_t nowMs);

// The calling thread's context, or null; asserts nothing, so that crash
// reports and other threads may ask.
EvtContext* EvtContextFind();
// The calling thread's context; asserts "context".
EvtContext* EvtContextGetChecked();
// The frame loop's clock.
uint32_t EvtClockGetMs();
FileTime EvtClockGetRealTime();
// Hands one event to the input mirror, the built-in handling, the recorder
// and the handlers.
void EvtDispatchEvent(EvtContext* context, unsigned id, uint32_t bytes, const void* data, uint32_t ageMs,
                      bool live);
// The input layer's procedures (either may be null).
void EvtInputPump(EvtContext* context);
void EvtInputMirror(EvtContext* context, unsigned id, uint32_t bytes, const void* data);

/*
 * Builds and tears down event contexts and implements the calls made on them. EvtStartup registers
 * the functions that make and free the object in the property slot, so it must run before
 * EvtContextCreate, which makes a property context, fills the object it finds in that slot and
 * queues event 5. Handler, map id and breadcrumb calls find their context through the calling
 * thread; network posts take it as an argument. The input procedures and the destroy hook are
 * process-wide atomics instead, shared by whatever contexts exist.
 */
#include <atomic>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Engine/Event/EvtInt.h"
#include "Engine/Event/EvtRecord.h"

namespace {

// Process-wide settings of the client loop: written by any thread, read by
// the client thread once per frame.
constinit std::atomic<EvtDestroyHook> s_destroyHook{nullptr};
// Holds the caller's pointer, not a copy, so the structure must stay valid for as long as it is
// installed.
constinit std::atomic<const EvtInputProcs*> s_inputProcs{nullptr};

void* CreateContext() { return MemNew<EvtContext>(MemCategoryGetEvent()); }

// Reached when EvtRunFrame destroys the property context of a context that has quit. The order
// matters: the hook still sees a complete context, and the exit is signalled only once the memory
// is gone.
void DestroyContext(void* object) {
    auto* context = static_cast<EvtContext*>(object);
    // Read up front because the flag is needed again after the context has been deleted.
    const bool interactive = context->m_flags & EVT_CONTEXT_INTERACTIVE;
    if (interactive) {
        // The exchange empties the slot, so a hook runs for one interactive context at most and
        // must be set again for another.
        if (const EvtDestroyHook hook = s_destroyHook.exchange(nullptr, std::memory_order_acq_rel))
            hook(context);
    }
    // The recorder goes first: its last flush may still read the context.
    MemDelete(std::exchange(context->m_recorder, nullptr));
    MemDelete(context);
    // The main thread waits on the exit event while the client runs.
    if (interactive)
        PlatformSignalExit();
}

// The context that stores the recorder owns it; DestroyContext deletes it.
EvtRecorder* NewRecorder(uint32_t maxBuffer) {
    auto* recorder = MemNew<EvtRecorder>(MemCategoryGetEvent());
    recorder->SetMaxBuffer(maxBuffer);
    return recorder;
}

EvtContext* SlotContext(PropContext* property) {
    return property ? static_cast<EvtContext*>(property->slots[PROP_SLOT_EVENT]) : nullptr;
}

// With "a" already stored, prefix "Load" and text "x~y" give "a~Load(x>y)". A null or empty prefix
// leaves out the parentheses.
void AppendBreadcrumb(EvtContext* context, const char16_t* prefix, const char16_t* text) {
    TString<char16_t>& events = context->m_eventsString;
    if (!events.IsEmpty())
        events.AppendChar(u'~');
    // Taken after the separator is added, so that the replacement below leaves that "~" alone.
    const unsigned start = events.Length();
    const bool withPrefix = prefix && prefix[0];
    if (withPrefix) {
        events.Append(prefix);
        events.AppendChar(u'(');
    }
    events.Append(text);
    if (withPrefix)
        events.AppendChar(u')');
    // Fetched only after the last append, since growing the string may move its characters.
    char16_t* data = events.Data();
    for (unsigned i = start; i < events.Length(); ++i) {
        if (data[i] == u'~')
            data[i] = u'>';
    }
}

}  // namespace

// The quiet lookup: null, without an assertion, on a thread that has no context. EvtQuit and the
// crash report depend on that.
EvtContext* EvtContextFind() { return SlotContext(PropContextGet()); }

// Callers still test the result, so that a missing context turns the call into a no-op or a zero
// result should execution go on past the assertion.
EvtContext* EvtContextGetChecked() {
    EvtContext* context = EvtContextFind();
    ASSERT(context);
    return context;
}

// Asserts only the property context; an empty event slot comes back as null.
EvtContext* EvtContextGet() {
    ASSERT(PropContextGet());
    return EvtContextFind();
}

EvtContext* EvtContextCreate(uint32_t flags, uint32_t mapId, EvtHandler createHandler, uint32_t extraBytes,
                             const void* extraData, IEvtRecordStream* sendStream, const char16_t* filePath) {
    PropContext* property = PropContextCreate(flags & EVT_CONTEXT_INTERACTIVE ? PROP_CONTEXT_CLIENT : 0);
    ASSERT(property);
    // May be null, as it is for EvtCreateClientContext. It is put back before returning, and
    // EvtRunFrame makes the new context current by itself.
    PropContext* remembered = PropContextGet();
    PropContextSet(property);

    EvtContext* context = SlotContext(property);
    ASSERT(context);
    context->m_mapId = mapId;
    context->m_flags = flags;
    context->m_propContext = property;
    context->m_realTime = EvtClockGetRealTime();
    // The first frame measures its step from this moment, and event 5 carries the same time.
    context->m_lastFrameMs = context->m_mapSetMs = EvtClockGetMs();
    context->m_catchUpMs = 0;
    EvtQueueSetSource(&context->m_queue, true);

    if (filePath && filePath[0]) {
        StrCopy(context->m_filePath, filePath, EVT_FILE_PATH_CHARS);
        context->m_recorder = NewRecorder(EVT_RECORD_FILE_MAX_BUFFER);
        context->m_recorder->OpenFile(context->m_filePath);
    }
    // When a file path was given too, the recorder made for the file is kept, along with its
    // buffer limit.
    if (sendStream) {
        context->m_sendStream = sendStream;
        // Handed to the stream every frame, the buffer never builds up.
        if (!context->m_recorder)
            context->m_recorder = NewRecorder(0xFFFFFFFF);
        sendStream->Bind(context);
    }
    // Registered before the event is posted, so the handler is in place whenever the first frame
    // drains it. Register asserts on a null handler, hence the test.
    if (createHandler)
        context->m_handler.Register(EVENT_CREATE, createHandler, 0);

    EventCreate create = {};
    create.realTime = context->m_realTime;
    create.realTimeOverride = 0;
    create.timeMs = context->m_lastFrameMs;
    create.extraBytes = extraBytes;
    // The header and the extra bytes form one payload: 16 extra bytes make 40 in all, with the
    // creator's data starting at offset 24.
    EvtQueuePostPair(&context->m_queue, EVENT_CREATE, sizeof create, &create, extraBytes, extraData);

    PropContextSet(remembered);
    return context;
}

PropContext* EvtContextGetPropContext(EvtContext* context) {
    ASSERT(context);
    return context ? context->m_propContext : nullptr;
}

uint32_t EvtContextGetFlags(EvtContext* context) {
    ASSERT(context);
    return context ? context->m_flags : 0;
}

EvtQueue* EvtContextGetQueue(EvtContext* context) {
    ASSERT(context);
    return context ? &context->m_queue : nullptr;
}

// Event 5 sets this time and each event 1 renews it, so handlers of one frame see the same value
// however long they run.
uint32_t EvtGetTimeMs() {
    EvtContext* context = EvtContextGetChecked();
    return context ? context->m_nowMs : 0;
}

bool EvtContextIsCapture() {
    EvtContext* context = EvtContextGetChecked();
    return context && (context->m_flags & EVT_CONTEXT_CAPTURE);
}

void EvtSetMapId(uint32_t mapId) {
    EvtContext* context = EvtContextGetChecked();
    if (!context)
        return;
    context->m_mapId = mapId;
    context->m_mapSetMs = EvtClockGetMs();
}

uint32_t EvtGetMapId() {
    EvtContext* context = EvtContextGetChecked();
    return context ? context->m_mapId : 0;
}

void EvtRegisterHandler(unsigned id, EvtHandler handler, int priority) {
    if (EvtContext* context = EvtContextGetChecked())
        context->m_handler.Register(id, handler, priority);
}

void EvtUnregisterHandler(unsigned id, EvtHandler handler) {
    if (EvtContext* context = EvtContextGetChecked())
        context->m_handler.Unregister(id, handler);
}

// Takes effect when the queue is drained: that frame skips its tick and then destroys the context.
// Posted by a handler during a drain, it waits for the next frame.
void EvtPostQuitEvent() {
    if (EvtContext* context = EvtContextGetChecked())
        EvtQueuePostSimple(&context->m_queue, EVENT_QUIT, 0, nullptr);
}

void EvtSetDestroyHook(EvtDestroyHook hook) { s_destroyHook.store(hook, std::memory_order_release); }

void EvtSetInputProcs(const EvtInputProcs* procs) { s_inputProcs.store(procs, std::memory_order_release); }

// One load serves both the test and the call, so a change made by another thread in between cannot
// swap the pointer.
void EvtInputPump(EvtContext* context) {
    const EvtInputProcs* procs = s_inputProcs.load(std::memory_order_acquire);
    if (procs && procs->pump)
        procs->pump(context);
}

void EvtInputMirror(EvtContext* context, unsigned id, uint32_t bytes, const void* data) {
    const EvtInputProcs* procs = s_inputProcs.load(std::memory_order_acquire);
    if (procs && procs->mirror)
        procs->mirror(context, id, bytes, data);
}

void EvtAppendEventsString(const char16_t* prefix, const char16_t* text) {
    EvtContext* context = EvtContextGetChecked();
    if (context && text)
        AppendBreadcrumb(context, prefix, text);
}

// The buffer bounds one formatted breadcrumb, terminator included. The format supplies any prefix
// itself, so none is passed on.
void EvtAppendEventsStringV(const char16_t* format, FmtArgs args) {
    char16_t text[EVT_STRING_FORMAT_CHARS];
    StrPrintfV(text, EVT_STRING_FORMAT_CHARS, format, args);
    EvtAppendEventsString(nullptr, text);
}

// Points into the context's own string; do not keep it past the next append or the end of the
// context.
const char16_t* EvtGetEventsString() {
    EvtContext* context = EvtContextGetChecked();
    return context ? context->m_eventsString.Str() : u"";
}

bool EvtPostNetEvent(EvtContext* context, uint32_t connection, uint32_t subType, const void* data, uint32_t bytes) {
    return EvtPostNetEventV(context, connection, subType, 1, &bytes, &data);
}

// Uses only the given context, never the calling thread's, so the caller must make sure that it
// outlives the call.
bool EvtPostNetEventV(EvtContext* context, uint32_t connection, uint32_t subType, unsigned count,
                      const uint32_t* sizes, const void* const* pointers) {
    if (!context)
        return false;
    // The queue takes the sub-type before the connection, the reverse of the order here; both are
    // plain integers, so the compiler would not notice a swap.
    return EvtQueuePostNetEvent(&context->m_queue, subType, connection, count, sizes, pointers);
}

void EvtStartup() {
    PropRegisterCreator(PROP_SLOT_EVENT, CreateContext);
    PropRegisterDestroyer(PROP_SLOT_EVENT, DestroyContext);
}

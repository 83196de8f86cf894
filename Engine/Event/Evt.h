#pragma once
// Event contexts: the client's game logic runs on one thread, whose event
// context holds one ordered list of handlers per event id, an event queue that
// any thread may post into, one-shot timers and the frame clock. Each frame
// pumps the system's input, raises event 1, drains exactly the records queued
// at the moment of the take, fires the due timers and raises event 2 (the
// tick). A quit ends the loop after its frame.
//
// Every operation without a context argument works on the calling thread's
// context (slot 6 of its property context); calling one on a thread without a
// context is an assertion failure.

#include <cstdint>

#include "Core/Basics/StrFormat.h"
#include "Core/Platform/Common/Time.h"

struct EvtContext;
struct PropContext;
class IEvtRecordStream;
class IErrorReportWriter;
class ErrorReportCallback;

constexpr unsigned PROP_SLOT_EVENT = 6;

// Event ids; ids 0 to 48 reach handlers.
enum EventId : unsigned {
    EVENT_APP_ACTIVE = 0,
    EVENT_FRAME_BEGIN = 1,
    EVENT_TICK = 2,
    EVENT_CHAR = 3,
    EVENT_CLOSE = 4,
    EVENT_CREATE = 5,
    EVENT_CURSOR_CAPTURE = 6,
    EVENT_QUIT = 7,
    EVENT_DRIVER_ERROR = 9,
    EVENT_APP1 = 10,
    EVENT_TRACKPAD_SCROLL = 12,
    EVENT_TRACKPAD_MAGNIFY = 13,
    EVENT_IME_CANDIDATE_OPEN = 14,
    EVENT_IME_CANDIDATE_CLOSE = 15,
    EVENT_IME_CANDIDATE_CHANGE = 16,
    EVENT_IME_CHAR = 17,
    EVENT_IME_STATE = 18,
    EVENT_IME_READING = 19,
    EVENT_IME_READING_CLOSE = 20,
    EVENT_IME_SELECTION = 21,
    EVENT_IME_COMPOSITION = 22,
    EVENT_KEY_DOWN = 25,
    EVENT_KEY_UP = 26,
    EVENT_FOCUS_LOST = 27,
    EVENT_MOUSE_RAW = 28,
    EVENT_MOUSE_DOWN = 29,
    EVENT_MOUSE_LEAVE = 30,
    EVENT_MOUSE_MOVE = 31,
    EVENT_MOUSE_UP = 32,
    EVENT_MOUSE_WHEEL = 33,
    EVENT_WINDOW_MOVE = 34,
    EVENT_NET = 35,
    EVENT_DESKTOP_LOCK = 36,
    EVENT_DESKTOP_UNLOCK = 37,
    EVENT_SET_CURSOR = 38,
    EVENT_FOCUS_GAINED = 39,
    EVENT_WINDOW_SIZE = 40,
    EVENT_TIMER = 43,  // the payload of timer calls; no handler may register for it
    EVENT_TABLET = 44,
    EVENT_PAD_BUTTON_DOWN = 45,
    EVENT_PAD_BUTTON_UP = 46,
    EVENT_PAD_AXIS = 47,
    EVENTS = 49,
    EVENT_IDS = 51,  // with the two ids that never reach handlers
};

// Context flags.
constexpr uint32_t EVT_CONTEXT_INTERACTIVE = 0x1;
constexpr uint32_t EVT_CONTEXT_CAPTURE = 0x4;
constexpr uint32_t EVT_CONTEXT_STARTED = 0x40;
constexpr uint32_t EVT_CONTEXT_QUITTING = 0x80;
constexpr uint32_t EVT_CONTEXT_LIVE = 0x200;

// EvtArgs::flags of a live event; every event of this program is live.
constexpr uint32_t EVT_ARGS_LIVE = 2;

// Built on the dispatcher's stack for each dispatch.
struct EvtArgs {
    uint32_t flags;
    uint32_t id;
    uint32_t bytes;   // payload size
    int32_t* stop;    // set non-zero to end the dispatch of this event
    int32_t* decline; // network events: set non-zero to never see this sub-type again
};

using EvtHandler = void (*)(EvtArgs& args, const void* data);

// The payload of event 5, followed by the creator's extra bytes.
struct EventCreate {
    uint64_t realTime;  // UTC file time at creation
    uint32_t realTimeOverride;
    uint32_t timeMs;  // millisecond clock at creation
    uint32_t extraBytes;
    uint32_t reserved;
};
static_assert(sizeof(EventCreate) == 24);

// The payload of events 1 and 2.
struct EventFrame {
    uint64_t realTime;  // UTC file time of this frame
    uint32_t timeMs;
    uint32_t elapsedMs;  // the frame step after capping and catch-up
};
static_assert(sizeof(EventFrame) == 16);

// The payload of timer calls.
struct EventTimer {
    uint32_t param;
    float elapsed;  // seconds since the timer was added
};
static_assert(sizeof(EventTimer) == 8);

// The network header at the start of every event-35 payload.
struct EventNet {
    uint32_t subType;
    uint32_t connection;
    uint32_t dataBytes;
    uint32_t reserved;
};
static_assert(sizeof(EventNet) == 16);

// Network sub-types below this can be declined by a handler.
constexpr uint32_t EVT_NET_DECLINE_SUBTYPES = 512;
constexpr unsigned EVT_FILE_PATH_CHARS = 260;
constexpr unsigned EVT_STRING_FORMAT_CHARS = 512;

// Largest frame step; time cut above it is paid back in later frames.
constexpr uint32_t EVT_FRAME_MAX_MS = 500;

// ---- Contexts ----

// Creates a context (see EvtContextCreate) whose create handler runs on the new
// thread "ClientContextThreadProc" when event 5 is drained in its first frame.
// The calling thread must have no property context.
using EvtThreadCallback = void (*)();
void EvtCreateClientContext(EvtHandler createHandler, uint32_t extraBytes, const void* extraData,
                            EvtThreadCallback startCallback, EvtThreadCallback exitCallback);

// Creates a context in a fresh property context (made current only while it
// is filled) and posts event 5 with the extra bytes. A file path records the
// context's events to that file in the program folder; a send stream receives
// them at the end of each frame.
EvtContext* EvtContextCreate(uint32_t flags, uint32_t mapId, EvtHandler createHandler, uint32_t extraBytes,
                             const void* extraData, IEvtRecordStream* sendStream, const char16_t* filePath);

// Runs one frame of a context at the given clock; false once the context has
// quit and been destroyed.
bool EvtRunFrame(EvtContext* context, uint32_t nowMs, FileTime realTime);
// One frame of the client context; non-zero while the loop should go on.
int EvtRunClientFrame();
// One client frame, then the frame-period wait. The graphics device calls it
// while its window sits in the system's move or size loop.
int EvtRunClientFrameAndWait();
// Waits for the client thread to end and releases it.
void EvtWaitClientThread();
bool EvtClientThreadExists();

EvtContext* EvtContextGet();
// The context's property context.
PropContext* EvtContextGetPropContext(EvtContext* context);
uint32_t EvtContextGetFlags(EvtContext* context);
// The context clock: the frame's millisecond time.
uint32_t EvtGetTimeMs();
bool EvtContextIsCapture();
void EvtSetMapId(uint32_t mapId);
uint32_t EvtGetMapId();

// ---- Handlers ----

// Handlers of an id run by descending priority, equal priorities in
// registration order. Registering and unregistering (the running handler
// included) are safe during a dispatch.
void EvtRegisterHandler(unsigned id, EvtHandler handler, int priority);
// Removes the first registration of the handler for the id; ignored when none.
void EvtUnregisterHandler(unsigned id, EvtHandler handler);

// ---- Frame loop ----

// period = 1000 / fps milliseconds; 0 turns the wait off.
void EvtSetFrameRate(unsigned fps);
unsigned EvtGetFrameRate();
uint32_t EvtGetFramePeriodMs();

// The frame loop's clock and waits. Tests install their own; null fields take
// the system's (millisecond clock, UTC time, thread sleep, processor pause).
struct EvtFrameClock {
    uint32_t (*getMs)();
    FileTime (*getRealTime)();
    void (*sleep)(uint32_t milliseconds);
};
// Null restores the system clock.
void EvtSetFrameClock(const EvtFrameClock* clock);
// Waits until periodMs have passed since startMs: sleeps the rest of the
// period, never spinning. With a frame waiter, the waiter has the rest of the
// period instead.
void EvtWaitFramePeriod(uint32_t startMs, uint32_t periodMs);
// A wait of up to the milliseconds that ends early when something the next
// frame must handle arrived (a window's input), which then runs at once.
using EvtFrameWaiter = void (*)(uint32_t milliseconds);
// Installs the waiter (null: the sleep and spin again). Windows that wait
// for their events keep an idle client from spinning each frame.
void EvtSetFrameWaiter(EvtFrameWaiter waiter);

// Any thread: every following frame of the client context raises event 7, and
// the platform exit event is signalled.
void EvtQuit();
bool EvtIsQuitRequested();
// Posts event 7 into the calling thread's own queue, which closes it.
void EvtPostQuitEvent();
// The one word of an event 7 that the window system asked for (SDL's quit);
// the program's own quits carry none.
constexpr uint32_t EVT_QUIT_FROM_SYSTEM = 1;
// Called once, with the context, when an interactive context is destroyed.
using EvtDestroyHook = void (*)(EvtContext* context);
void EvtSetDestroyHook(EvtDestroyHook hook);

// The system input layer's part of each frame of an interactive context.
struct EvtInputProcs {
    // Turns the system's pending input into queued events.
    void (*pump)(EvtContext* context);
    // Sees every event before its handlers do.
    void (*mirror)(EvtContext* context, unsigned id, uint32_t bytes, const void* data);
};
void EvtSetInputProcs(const EvtInputProcs* procs);

// ---- Breadcrumbs ----

// Appends "~" (when not the first), then "prefix(text)" or "text"; "~" inside
// the new part becomes ">", so that "~" only ever separates breadcrumbs.
void EvtAppendEventsString(const char16_t* prefix, const char16_t* text);
void EvtAppendEventsStringV(const char16_t* format, FmtArgs args);
template <class... A>
inline void EvtAppendEventsStringF(const char16_t* format, const A&... args) {
    EvtAppendEventsStringV(format, TFmtPack<A...>(args...));
}
const char16_t* EvtGetEventsString();

// The calling thread's "Vara Context" section (map id, flags, the time since
// the map was set, the breadcrumbs) and the "World State" section of a crash
// report; nothing when the thread has no event context.
void EvtCrashReportSection(IErrorReportWriter* writer);
// The same as the section a report raised inside a client frame carries.
ErrorReportCallback* EvtGetCrashReportSection();

// ---- Timers ----

// Calls handler once, during the tick of the first frame whose context clock
// reaches now + seconds (truncated to whole milliseconds).
void EvtAddTimer(EvtHandler handler, uint32_t param, float seconds);
// Removes the first pending timer with this handler and param.
void EvtRemoveTimer(EvtHandler handler, uint32_t param);

// ---- Posting ----

class EvtQueue;
// The context's queue, into which any thread may post (EvtQueue.h).
EvtQueue* EvtContextGetQueue(EvtContext* context);
// A network event into a context's queue (which may belong to another
// thread), gathered from count pieces; false for a null context or a closed
// queue.
bool EvtPostNetEvent(EvtContext* context, uint32_t connection, uint32_t subType, const void* data, uint32_t bytes);
bool EvtPostNetEventV(EvtContext* context, uint32_t connection, uint32_t subType, unsigned count,
                      const uint32_t* sizes, const void* const* pointers);

// Registers the property slot of the event context.
void EvtStartup();

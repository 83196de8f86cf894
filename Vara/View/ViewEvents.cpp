// The client events the view handles while it is initialised: the tick
// that drives the advance, the window's size, the graphics driver's
// failure, the game connection's replies, and the focus, activity and
// desktop-lock changes that mute the sound.

#include <cstring>

#include "Core/Platform/Common/Log.h"
#include "Engine/Event/Evt.h"
#include "Vara/View/ViewContext.h"
#include "Vara/View/ViewTexts.h"

namespace View {

namespace {

// The first word of an event's payload, zero-filled when it is shorter.
uint32_t FirstWord(const EvtArgs& args, const void* data) {
    // Starting from zero means a null or empty payload reads as 0, and a one-byte payload fills
    // only the first byte in memory.
    uint32_t word = 0;
    if (data)
        memcpy(&word, data, args.bytes < sizeof word ? args.bytes : sizeof word);
    return word;
}

void OnTick(EvtArgs& args, const void* data) {
    EventFrame frame;
    // A tick must carry the whole EventFrame; a shorter one is dropped, so the view never advances
    // by a partly read time.
    if (!data || args.bytes < sizeof frame)
        return;
    memcpy(&frame, data, sizeof frame);
    // The handlers look the view up on each event, so one that arrives while no view exists does
    // nothing.
    if (CContext* view = ViewContextGet())
        view->Advance(frame.elapsedMs);
}

void OnAppActive(EvtArgs& args, const void* data) {
    if (CContext* view = ViewContextGet())
        view->OnMuteEvent(VIEW_MUTE_INACTIVE, FirstWord(args, data) != 0);
}

void OnDriverError(EvtArgs&, const void*) {
    if (CContext* view = ViewContextGet())
        view->OnDriverError();
}

void OnFocusLost(EvtArgs&, const void*) {
    if (CContext* view = ViewContextGet())
        view->OnMuteEvent(VIEW_MUTE_INACTIVE, false);
}

void OnFocusGained(EvtArgs&, const void*) {
    if (CContext* view = ViewContextGet())
        view->OnMuteEvent(VIEW_MUTE_INACTIVE, true);
}

// Locking and unlocking report the same reason with on true and then false, separately from the
// minimised reason.
void OnDesktopLock(EvtArgs&, const void*) {
    if (CContext* view = ViewContextGet())
        view->OnMuteEvent(VIEW_MUTE_LOCKED, true);
}

void OnDesktopUnlock(EvtArgs&, const void*) {
    if (CContext* view = ViewContextGet())
        view->OnMuteEvent(VIEW_MUTE_LOCKED, false);
}

void OnWindowMove(EvtArgs&, const void*) {
    if (CContext* view = ViewContextGet())
        view->OnWindowMove();
}

void OnNet(EvtArgs& args, const void* data) {
    EventNet header;
    // This check also protects the subtraction below: room is unsigned and would wrap to a huge
    // length if the event were shorter than its header.
    if (!data || args.bytes < sizeof header)
        return;
    memcpy(&header, data, sizeof header);
    // A record longer than the event is cut to what arrived.
    const uint32_t room = args.bytes - static_cast<uint32_t>(sizeof header);
    const uint32_t bytes = header.dataBytes < room ? header.dataBytes : room;
    // The reply pointer leads into the event's own payload, just past the header, and is not a
    // copy. With 60 bytes after the header and a dataBytes of 100, the view is told 60.
    if (CContext* view = ViewContextGet())
        view->OnNetReply(header.subType, static_cast<const uint8_t*>(data) + sizeof header, bytes);
}

// The payload is read as width, height and a minimised word. Missing words stay 0, so an event of
// only 8 bytes sets the size and turns the minimised mute reason off.
void OnWindowSize(EvtArgs& args, const void* data) {
    uint32_t words[3] = {};
    if (data)
        memcpy(words, data, args.bytes < sizeof words ? args.bytes : sizeof words);
    if (CContext* view = ViewContextGet()) {
        view->OnWindowSize(words[0], words[1]);
        view->OnMuteEvent(VIEW_MUTE_MINIMISED, words[2] != 0);
    }
}

struct Handler {
    unsigned id;
    EvtHandler handler;
};

// Registered in this order.
constexpr Handler HANDLERS[] = {
    {EVENT_TICK, OnTick},           {EVENT_APP_ACTIVE, OnAppActive},     {EVENT_DRIVER_ERROR, OnDriverError},
    {EVENT_FOCUS_LOST, OnFocusLost}, {EVENT_FOCUS_GAINED, OnFocusGained}, {EVENT_DESKTOP_LOCK, OnDesktopLock},
    {EVENT_DESKTOP_UNLOCK, OnDesktopUnlock}, {EVENT_WINDOW_MOVE, OnWindowMove}, {EVENT_NET, OnNet},
    {EVENT_WINDOW_SIZE, OnWindowSize},
};

}  // namespace

void CContext::RegisterEvents(bool on) {
    // The services are const in the context, so registering and unregistering take the same branch
    // here and stay paired.
    if (m_services.eventsOff)
        return;
    // One table serves both directions, so a handler added to it is also removed at shutdown.
    for (const Handler& h : HANDLERS) {
        if (on)
            EvtRegisterHandler(h.id, h.handler, 0);
        else
            EvtUnregisterHandler(h.id, h.handler);
    }
}

void CContext::OnMuteEvent(uint32_t reason, bool on) {
    if (m_services.audioMute)
        m_services.audioMute(reason, on);
}

// Both services may be empty, but the log line is written either way.
void CContext::OnDriverError() {
    if (m_services.messageBox)
        m_services.messageBox(VIEW_TEXT_CAPTION, VIEW_TEXT_DRIVER_ERROR, VIEW_TEXT_OK, 7);
    LogPrintf(LOG_ERROR, u"Driver internal error encountered.");
    if (m_services.postShutdown)
        m_services.postShutdown();
}

}  // namespace View

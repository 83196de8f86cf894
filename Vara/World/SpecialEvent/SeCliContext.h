#pragma once
// The special-event context: the special events the game server runs for
// the player, as its messages 956-962 (SeCliMsg.h) announce, add, fill,
// ready and remove them. One context per client context thread, in
// property slot 76 (SeCliContextGet); nothing here takes locks.
//
// The event ids come from the server: a message for an event that is not
// there, a second add of one, or a ready for one already ready is dropped
// with a data-check line and the events stay as they were.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Vara/World/Frame/WldContext.h"

constexpr unsigned PROP_SLOT_SPECIAL_EVENT_CLIENT = 76;
// The longest event list and event text (in characters, without the
// terminator) a message carries.
constexpr unsigned SE_CLI_LIST_MAX = 16;
constexpr unsigned SE_CLI_TEXT_CHARS = 7;
constexpr unsigned SE_CLI_DIRECTIVE_ENTRIES = 256;

struct SeCliEvent {
    uint32_t eventId = 0;
    uint32_t kind = 0;  // the 8-bit value of the add
    uint32_t value = 0;
    uint32_t directiveContentId = 0;
    bool isReady = false;
    uint32_t directiveValue = 0;
    uint32_t listCount = 0;
    uint32_t list[SE_CLI_LIST_MAX] = {};
    uint8_t directiveEntries[SE_CLI_DIRECTIVE_ENTRIES] = {};
    char16_t text[SE_CLI_TEXT_CHARS + 1] = {};
};

// The operations are virtual, in the order of the messages that call them,
// so that a tool or a test may stand its own context in the slot.
class SeCliContext {
public:
    SeCliContext() = default;
    virtual ~SeCliContext();
    SeCliContext(const SeCliContext&) = delete;
    SeCliContext& operator=(const SeCliContext&) = delete;

    // 956: the event's list (count entries, at most SE_CLI_LIST_MAX).
    virtual void SetEventList(uint32_t eventId, uint32_t count, const uint32_t* entries);
    // 957, 958: the directive's value and one of its entries.
    virtual void SetDirectiveValue(uint32_t eventId, uint32_t value);
    virtual void SetDirectiveEntry(uint32_t eventId, uint32_t index, uint32_t value);
    // 959: a new event.
    virtual void AddEvent(uint32_t eventId, uint32_t kind, uint32_t value, uint32_t directiveContentId);
    // 960: the event has all it needs and may be shown.
    virtual void SetEventReady(uint32_t eventId);
    // 961: the event's text (zero-terminated; at most SE_CLI_TEXT_CHARS kept).
    virtual void SetEventText(uint32_t eventId, const char16_t* text);
    // 962: the event ends.
    virtual void RemoveEvent(uint32_t eventId);

    const SeCliEvent* FindEvent(uint32_t eventId) const;
    unsigned GetEventCount() const { return m_events.Count(); }

private:
    // The event the message names, or null with the drop logged.
    SeCliEvent* Known(uint32_t eventId, uint32_t msgId);

    TDictionary<uint32_t, SeCliEvent*> m_events;
};

using CSeCliContextSlot = TWorldContextSlot<SeCliContext, PROP_SLOT_SPECIAL_EVENT_CLIENT>;

// Where the contexts write one line for each message as it arrives (the
// play road prints them); null, the default, writes nothing.
using SeCliReceivedSink = void (*)(const char* line);
void SeCliSetReceivedSink(SeCliReceivedSink sink);

// Registers the slot's creator and destroyer; once, during start-up.
void SeCliRegisterContext();
// The calling thread's context.
inline SeCliContext* SeCliContextGet() { return CSeCliContextSlot::Get(); }

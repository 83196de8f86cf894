#pragma once
// The special-event context: the special events the game server runs for
// the player, as its messages 956-962 (SeCliMsg.h) add, fill, ready, change
// and remove them. Each event has a short text, a flags byte, a value, the
// ids of its objectives and, when its directive set exists, a directive
// list (SeCliDirectives.h) over the player's progress. Listeners hear of an
// event from its readiness on. One context per client context thread, in
// property slot 76 (SeCliContextGet); nothing here takes locks.
//
// The event ids come from the server: a message for an event that is not
// there, a second add of one, or a ready for one already ready is dropped
// with a data-check line and the events stay as they were.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/SpecialEvent/SeCliDirectives.h"

constexpr unsigned PROP_SLOT_SPECIAL_EVENT_CLIENT = 76;
// The most objectives and the longest text (in characters, without the
// terminator) a message carries.
constexpr unsigned SE_CLI_LIST_MAX = 16;
constexpr unsigned SE_CLI_TEXT_CHARS = 7;

namespace SpecialEventClient {

class IContextNotify {
public:
    virtual void OnEventReady(uint32_t eventId) { (void)eventId; }
    // Only for an event that is ready.
    virtual void OnEventTextChanged(uint32_t eventId) { (void)eventId; }
    // Before the event is destroyed.
    virtual void OnEventRemoved(uint32_t eventId) { (void)eventId; }

protected:
    ~IContextNotify() = default;
};

}  // namespace SpecialEventClient

class SeCliEvent {
public:
    SeCliEvent(uint32_t id, uint8_t flags, uint32_t value, const void* directiveSet);
    ~SeCliEvent();
    SeCliEvent(const SeCliEvent&) = delete;
    SeCliEvent& operator=(const SeCliEvent&) = delete;

    uint32_t GetId() const { return m_id; }
    uint8_t GetFlags() const { return m_flags; }
    uint32_t GetValue() const { return m_value; }
    bool IsReady() const { return m_isReady; }
    const char16_t* GetText() const { return m_text; }
    // The ids of the event's objectives, which the objective context keeps.
    uint32_t GetObjectiveCount() const { return m_objectiveCount; }
    uint32_t GetObjectiveId(uint32_t index) const;
    // Null when the event names no directive set the content has.
    SpecialEventClient::CDirectiveList* GetDirectives() const { return m_directives; }

private:
    friend class SeCliContext;

    char16_t m_text[SE_CLI_TEXT_CHARS + 1] = {};
    uint32_t m_id;
    uint8_t m_flags;
    uint32_t m_objectiveCount = 0;
    uint32_t m_objectives[SE_CLI_LIST_MAX] = {};
    bool m_isReady = false;
    uint32_t m_value;
    SpecialEventClient::CDirectiveList* m_directives = nullptr;
};

// The operations are virtual, in the order of the messages that call them,
// so that a tool or a test may stand its own context in the slot.
class SeCliContext {
public:
    SeCliContext() = default;
    virtual ~SeCliContext();
    SeCliContext(const SeCliContext&) = delete;
    SeCliContext& operator=(const SeCliContext&) = delete;

    // 956: the event's objectives become these (at most SE_CLI_LIST_MAX).
    virtual void SetObjectives(uint32_t eventId, uint32_t count, const uint32_t* ids);
    // 957: directive i is enabled when bit i is set.
    virtual void SetDirectiveMask(uint32_t eventId, uint32_t bits);
    // 958: one directive is enabled when disabled is 0.
    virtual void SetDirectiveEnabled(uint32_t eventId, uint32_t index, uint32_t disabled);
    // 959: a new event; its directives come from the directive set (content
    // type 146) of the id, none for 0 or a set the content lacks.
    virtual void AddEvent(uint32_t eventId, uint32_t flags, uint32_t value, uint32_t directiveSetId);
    // 960: the event has all it needs and may be shown.
    virtual void SetEventReady(uint32_t eventId);
    // 961: the event's text (zero-terminated; at most SE_CLI_TEXT_CHARS
    // kept); an empty or absent text clears it.
    virtual void SetEventText(uint32_t eventId, const char16_t* text);
    // 962: the event ends.
    virtual void RemoveEvent(uint32_t eventId);
    // Every event goes, without a word to the listeners (a disconnect).
    void Reset();

    void AddNotify(SpecialEventClient::IContextNotify* notify) { m_notifyList.Add(notify); }
    void RemoveNotify(SpecialEventClient::IContextNotify* notify) { m_notifyList.Remove(notify); }

    const SeCliEvent* FindEvent(uint32_t eventId) const;
    unsigned GetEventCount() const { return m_events.Count(); }

private:
    // The event the message names, or null with the drop logged.
    SeCliEvent* Known(uint32_t eventId, uint32_t msgId);

    TDictionary<uint32_t, SeCliEvent*> m_events;
    TWorldListeners<SpecialEventClient::IContextNotify> m_notifyList;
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

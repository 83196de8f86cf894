#pragma once
// The world-event context: the events the game server announces (messages
// 584-604, EvtCliMsg.h), ordered by their 32-bit event key, with an index of
// sub-events (the events that another event's group objectives name), and
// the listeners that hear of every change: the objective tracker, the world
// map, the hints and the chat. One context per client context thread, in
// property slot 35 (EventClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Event/EvtCliEvent.h"
#include "Vara/World/Frame/WldContext.h"

namespace EventClient {

// The rewards of message 587, valid for the call only (listeners copy what
// they keep).
struct CEventRewards {
    struct Currency {
        const void* currencyDef;  // content type 12; null when the id names none
        uint32_t currencyId;
        uint32_t amount;
    };
    struct Item {
        uint32_t count;
        const void* itemDef;  // content type 25; null when the id names none
        uint32_t itemId;
    };
    TArray<Currency> currencies{32};
    TArray<Item> items{9};
    uint32_t value = 0;
    uint32_t reserved[2] = {};
    uint32_t byteA = 0;
    uint8_t byteB = 0;
};

// In slot order; every operation does nothing unless a listener overrides it.
class IEventBroadcastNotify {
public:
    virtual void OnEventActivated(uint32_t key) { (void)key; }
    virtual void OnEventRewards(uint32_t key, const CEventRewards& rewards) { (void)key, (void)rewards; }
    // Every event is gone; every listener must leave in this call.
    virtual void OnEventsReset() {}
    virtual void OnEventEnded(uint32_t key, uint8_t result) { (void)key, (void)result; }
    virtual void OnEventFlag8Set(uint32_t key) { (void)key; }
    virtual void OnEventFlag10Set(uint32_t key) { (void)key; }
    // The event's icon was resolved.
    virtual void OnEventChanged(uint32_t key) { (void)key; }
    virtual void OnEventAdded(uint32_t key) { (void)key; }
    virtual void OnEventFlag8Cleared(uint32_t key) { (void)key; }
    virtual void OnEventReserved9() {}
    virtual void OnEventServerByte(uint32_t key) { (void)key; }
    virtual void OnEventShortText(uint32_t key) { (void)key; }
    virtual void OnEventTextParam(uint32_t key) { (void)key; }
    virtual void OnEventObjectiveAdded(uint32_t key, uint32_t objectiveId) { (void)key, (void)objectiveId; }
    virtual void OnEventObjectiveChanged(uint32_t key, uint32_t objectiveId) { (void)key, (void)objectiveId; }
    virtual void OnEventFlagByteRaised(uint32_t key) { (void)key; }
    virtual void OnEventChatNotice(uint32_t key, uint8_t notice) { (void)key, (void)notice; }
    virtual void OnEventFlagByteChanged(CEvent* event, uint32_t oldValue, uint32_t newValue) {
        (void)event, (void)oldValue, (void)newValue;
    }
    virtual void OnMapTextChanged() {}
    // The context goes away with its thread: every listener leaves here.
    virtual void OnContextDestroyed() {}

protected:
    ~IEventBroadcastNotify() = default;
};

class CContext {
public:
    static constexpr unsigned MAP_TEXT_CHARS = 8;  // with the terminator

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The event at the cursor's index in key order, the cursor advanced;
    // null (cursor unchanged) past the last. A walk starts at 0.
    CEvent* GetNextEvent(uint32_t* cursor) const;
    CEvent* FindEvent(uint32_t key) const;
    // The events whose group objectives name the key, or null.
    const TArray<CEvent*>* FindSubEventOwners(uint32_t key) const;
    // Destroys every event whatever its references, then tells every
    // listener, each of which must leave in that call.
    void Reset();
    // Null until the first map text.
    const char16_t* GetMapText() const { return m_hasMapText ? m_mapText : nullptr; }
    uint32_t GetServerByte() const { return m_serverByte; }
    void RegisterNotify(IEventBroadcastNotify* notify) { m_notifier.Add(notify); }
    void UnregisterNotify(IEventBroadcastNotify* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const IEventBroadcastNotify* notify) const { return m_notifier.IsRegistered(notify); }
    void SetEventFlagByte(uint32_t key, uint32_t value);
    unsigned GetEventCount() const { return m_events.Count(); }

    // ---- What the messages change ----
    // A key already held is logged and still added, in front of the old
    // event, so that lookups find the new one.
    CEvent* AddEvent(uint32_t key, const char16_t* nameTemplate, const char16_t* secondText, uint32_t serverByte,
                     uint16_t creationFlags, uint32_t iconFileId);
    // Releases the context's reference and drops the event from the
    // sub-event index, so that no entry hands out an event that is gone.
    void RemoveEvent(uint32_t key);
    void IndexSubEvents(uint32_t key);
    void SetMapText(const char16_t* text);
    void SetServerByte(uint32_t value) { m_serverByte = value & 0xFF; }

    // ---- Raised by events and message handlers ----
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notifier.Notify(method, args...);
    }
    void NotifyEventChanged(uint32_t key) { Notify(&IEventBroadcastNotify::OnEventChanged, key); }
    void NotifyObjectiveChanged(uint32_t key, uint32_t objectiveId) {
        Notify(&IEventBroadcastNotify::OnEventObjectiveChanged, key, objectiveId);
    }
    void NotifyFlagByteChanged(CEvent* event, uint32_t oldValue, uint32_t newValue) {
        Notify(&IEventBroadcastNotify::OnEventFlagByteChanged, event, oldValue, newValue);
    }

    // The host of the objectives, sounds, chat and markers (never null; the
    // default host has the objective context's objectives and the chat
    // sink, and no sounds or markers). Set before events arrive.
    IEventHost* GetHost() const { return m_host; }
    void SetHost(IEventHost* host);

private:
    void DropFromIndex(CEvent* event);

    TSortedArray<CEvent*> m_events;
    TSortedArray<TArray<CEvent*>> m_subEvents;
    TWorldListeners<IEventBroadcastNotify> m_notifier;
    char16_t m_mapText[MAP_TEXT_CHARS] = {};
    bool m_hasMapText = false;
    uint32_t m_serverByte = 1;
    IEventHost* m_host;
};

}  // namespace EventClient

constexpr unsigned PROP_SLOT_EVENT_CLIENT = 35;
using CEventContextSlot = TWorldContextSlot<EventClient::CContext, PROP_SLOT_EVENT_CLIENT>;

inline EventClient::CContext* EventClientContext() { return CEventContextSlot::Get(); }
// Registers the context's property slot.
void EvtCliContextStartup();

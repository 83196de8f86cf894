// The world-event context: the events by key, the sub-event index and the
// listeners.

#include "Vara/World/Event/EvtCliContext.h"

#include "Core/Platform/Common/Log.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Objective/ObjCliContext.h"

namespace EventClient {

namespace {

// A map with this flag keeps its inactive dungeon events as they are.
constexpr uint32_t MAP_FLAG_DUNGEON_EVENTS_SHOWN = 1u << 11;

// Until a host is set, events find their objectives in the objective
// context and write their lines to the chat log; they play no sounds and
// take no marker icons.
class CWorldHost final : public IEventHost {
public:
    // Null when there is no objective context or it does not know the id; IndexSubEvents skips
    // such objectives.
    IObjective* FindObjective(uint32_t objectiveId) override {
        ObjectiveClient::CContext* objectives = ObjectiveClientContext();
        ObjectiveClient::CObjective* objective = objectives ? objectives->GetObjective(objectiveId) : nullptr;
        return objective ? objective->GetEventView() : nullptr;
    }
    void AddChatLine(TextCoded text, uint32_t category) override { WldChatAddCoded(category, 0, text); }
};

// Holds no state, so all contexts can share it as their default host.
CWorldHost s_noHost;

// False as well when there is no mission context or no map definition yet, and SetMapText then
// treats the map as one without the flag.
bool CurrentMapShowsDungeonEvents() {
    const MissionClient::CContext* mission = MissionClientContext();
    const void* mapDef = mission ? mission->GetMapDef() : nullptr;
    return mapDef && (MissionMapDefGetFlags(mapDef) & MAP_FLAG_DUNGEON_EVENTS_SHOWN);
}

}  // namespace

CContext::CContext() : m_host(&s_noHost) {}

CContext::~CContext() {
    for (unsigned i = 0; i < m_events.Count(); ++i)
        MemDelete(m_events[i].value);
    // A listener that looks while it leaves finds no event that is gone.
    m_events.Entries().Free();
    m_subEvents.Entries().Free();
    m_notifier.Notify(&IEventBroadcastNotify::OnContextDestroyed);
}

// Null brings back the default host, so m_host is never null and is used without a test.
void CContext::SetHost(IEventHost* host) { m_host = host ? host : &s_noHost; }

// Start with a cursor of 0 and call until null. The cursor is a position, not a key: if it stands
// at 1 and the first event is removed, the second moves to 0 and is left out of the walk.
CEvent* CContext::GetNextEvent(uint32_t* cursor) const {
    ASSERTMSG(cursor, "index");
    if (!cursor || *cursor >= m_events.Count())
        return nullptr;
    return m_events[(*cursor)++].value;
}

CEvent* CContext::FindEvent(uint32_t key) const {
    auto* entry = const_cast<TSortedArray<CEvent*>&>(m_events).Find(key);
    return entry ? entry->value : nullptr;
}

// Points into the index itself, so use it before the next IndexSubEvents, RemoveEvent or Reset,
// which can move or free the list. Null means that no indexed event has this key as a sub-event.
const TArray<CEvent*>* CContext::FindSubEventOwners(uint32_t key) const {
    auto* entry = const_cast<TSortedArray<TArray<CEvent*>>&>(m_subEvents).Find(key);
    return entry ? &entry->value : nullptr;
}

void CContext::Reset() {
    for (unsigned i = 0; i < m_events.Count(); ++i)
        MemDelete(m_events[i].value);
    m_events.Entries().Free();
    m_subEvents.Entries().Free();
    // Listeners are told once both lists are empty, and must have unregistered by the time the
    // call returns, as the assert below expects.
    m_notifier.Notify(&IEventBroadcastNotify::OnEventsReset);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

void CContext::SetEventFlagByte(uint32_t key, uint32_t value) {
    if (CEvent* event = FindEvent(key))
        event->SetFlagByte(value);
}

CEvent* CContext::AddEvent(uint32_t key, const char16_t* nameTemplate, const char16_t* secondText,
                           uint32_t serverByte, uint16_t creationFlags, uint32_t iconFileId) {
    unsigned at = 0;
    // Find also gives the place where the key belongs, which InsertAt uses further down. A
    // repeated key is reported and the event is still added.
    if (m_events.Find(key, &at))
        LogPrintfA(LOG_ERROR,
                   "event %u: This is probably because there is an event added multiple times to an event group.",
                   key);
    CEvent* event = MemNew<CEvent>(WldMemCategory(), this, key, nameTemplate, secondText, serverByte, creationFlags,
                                   iconFileId);
    m_events.InsertAt(at, key).value = event;
    // The context's own reference, given back by Release in RemoveEvent. It is taken before the
    // listeners run, and by then the event can be found by its key.
    event->AddRef();
    m_notifier.Notify(&IEventBroadcastNotify::OnEventAdded, key);
    return event;
}

void CContext::RemoveEvent(uint32_t key) {
    unsigned at = 0;
    auto* entry = m_events.Find(key, &at);
    if (!entry)
        return;
    // Copied out first, because RemoveAt invalidates the entry.
    CEvent* event = entry->value;
    m_events.RemoveAt(at);
    DropFromIndex(event);
    // Last, since this may be the final reference; after it the event must not be touched here.
    event->Release();
}

// Entries left without events go too, so that a lookup after the removal
// answers as if the event had never been indexed.
void CContext::DropFromIndex(CEvent* event) {
    // Both loops run backwards so that RemoveAt shifts only elements already visited. Owners A, B,
    // B without B: positions 2 and 1 go, and A stays.
    for (unsigned i = m_subEvents.Count(); i-- > 0;) {
        TArray<CEvent*>& owners = m_subEvents[i].value;
        for (unsigned j = owners.Count(); j-- > 0;)
            if (owners[j] == event)
                owners.RemoveAt(j);
        if (!owners.Count())
            m_subEvents.RemoveAt(i);
    }
}

// Goes from the event through its group objectives to the keys they name, and lists the event as
// an owner under each key. It sees only objectives the host knows at the time of the call; others
// are passed over.
void CContext::IndexSubEvents(uint32_t key) {
    CEvent* event = FindEvent(key);
    if (!event || !event->HasFlag80())
        return;
    for (unsigned i = 0; i < event->GetObjectiveCount(); ++i) {
        const IObjective* objective = m_host->FindObjective(event->GetObjectiveId(i));
        if (!objective || objective->GetType() != IObjective::TYPE_GROUP)
            continue;
        for (unsigned k = 0; k < objective->GetEventKeyCount(); ++k) {
            const uint32_t subKey = objective->GetEventKey(k);
            unsigned at = 0;
            auto* entry = m_subEvents.Find(subKey, &at);
            // First owner for this key: an empty list goes in at the place Find reported, which
            // keeps the index sorted. For key 40 between 30 and 50 that place is 1.
            if (!entry)
                entry = &m_subEvents.InsertAt(at, subKey);
            entry->value.Add(event);
        }
    }
}

// Text longer than MAP_TEXT_CHARS - 1 is cut to leave room for the terminator. Null stores an
// empty text, yet the map still counts as having one.
void CContext::SetMapText(const char16_t* text) {
    unsigned n = 0;
    for (; text && text[n] && n < MAP_TEXT_CHARS - 1; ++n)
        m_mapText[n] = text[n];
    m_mapText[n] = 0;
    m_hasMapText = true;
    // Unless the map has the flag, dungeon events that are inactive at this moment get
    // EVENT_FLAG_04; events added later are not covered by this pass.
    if (!CurrentMapShowsDungeonEvents())
        for (unsigned i = 0; i < m_events.Count(); ++i) {
            CEvent* event = m_events[i].value;
            if (event->IsDungeonEvent() && !event->IsActive())
                event->SetFlags(EVENT_FLAG_04);
        }
    // Sent after the text and the event flags are in place, so listeners read the new state of
    // both.
    m_notifier.Notify(&IEventBroadcastNotify::OnMapTextChanged);
}

}  // namespace EventClient

void EvtCliContextStartup() { CEventContextSlot::Register(); }

// The client's own agent markers (at most one of a client type per agent,
// kept in client-type order) and the squad marks on agents and in the world.

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrConst.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace MarkerClient {

namespace {
// Keeps the client's own markers for agents and maps the squad's numbered slots onto them. Squad
// calls first take away what a slot held, then ask the installed finder for a definition and
// create the new mark through the ordinary add functions, always with the explicit client type.
// The slot arrays hold borrowed pointers: the agent and position lists own the markers, so a slot
// must be emptied no later than its marker is deleted. Additions and removals on an agent compare
// its top marker and bang before and after the edit and announce the difference.
SquadDefFinder s_findSquadDef = nullptr;

// Positive infinity in all three coordinates is the request to clear a mark. One finite or
// negative infinite coordinate is enough to make it an ordinary position, so (inf, inf, 5) does
// not clear.
bool IsClearingPosition(const MarkerPoint& p) {
    return std::isinf(p.x) && p.x > 0 && std::isinf(p.y) && p.y > 0 && std::isinf(p.z) && p.z > 0;
}
}  // namespace

// One finder serves all contexts. It is called with true for position marks and false for agent
// marks; while none is set, a squad call can still remove a mark but creates no new one.
void SetSquadDefFinder(SquadDefFinder finder) { s_findSquadDef = finder; }

// Derives both the definition and the marker type from the client type, then hands over to the
// overload below. The default definition also depends on the current map definition.
CMarker* CContext::AddClientAgentMarker(uint32_t agentId, uint32_t clientType, bool flag, uint32_t contentId,
                                        uint32_t secondaryContentId) {
    const MarkerDef* def =
        clientType <= DEFAULT_DEF_LAST_CLIENT_TYPE ? GetDefaultMarkerDef(clientType, MissionCliGetMapDef()) : nullptr;
    DATA_CHECK(def, nullptr, "markers: no definition of client type %u (markerDef)", clientType);
    return AddClientAgentMarker(agentId, def, MarkerTypeOfClientType(clientType, MARKER_TYPE_GENERIC), clientType,
                                flag, contentId, secondaryContentId);
}

CMarker* CContext::AddClientAgentMarker(uint32_t agentId, const MarkerDef* def, uint32_t markerType,
                                        uint32_t clientType, bool flag, uint32_t contentId,
                                        uint32_t secondaryContentId) {
    ASSERTMSG(agentId, "agent");
    ASSERTMSG(def, "markerDef");
    ASSERTMSG(clientType < MARKER_CLIENT_TYPES, "clientType < MARKER_CLIENT_TYPES");
    if (!agentId || !def || clientType >= MARKER_CLIENT_TYPES)
        return nullptr;
    unsigned at = 0;
    auto* entry = m_clientAgents.Find(agentId, &at);
    unsigned index = 0;
    if (entry) {
        // Stops at the first marker whose client type is not lower, which is both the insert
        // position and the only place a duplicate can be. With types 1 and 4 held, adding 3 gives
        // index 1; adding 4 also gives index 1 and is refused.
        while (index < entry->value.Count() && entry->value[index]->GetClientMarkerType() < clientType)
            ++index;
        // An agent holds one marker of a client type; the caller asked twice.
        DATA_CHECK(index == entry->value.Count() || entry->value[index]->GetClientMarkerType() != clientType, nullptr,
                   "markers: agent %u already holds a marker of client type %u", agentId, clientType);
    }
    MarkerDesc desc;
    desc.agentId = agentId;
    desc.def = def;
    desc.markerType = markerType;
    desc.flags = flag ? uint32_t{MARKER_FLAG_CREATOR} : 0u;
    desc.contentId = contentId;
    desc.secondaryContentId = secondaryContentId;
    CMarker* marker = MemNew<CMarker>(WldMemCategory(), this, desc);
    marker->SetClientMarkerType(clientType);
    // Both are read before the insert, because afterwards the lists can no longer tell what the
    // agent showed before.
    CMarker* oldTop = GetAgentMarker(agentId);
    CMarker* oldBang = GetAgentBang(agentId);
    if (!entry)
        entry = &m_clientAgents.InsertAt(at, agentId);
    entry->value.InsertAt(index) = marker;
    NotifyAgentChange(oldTop, GetAgentMarker(agentId), oldBang, GetAgentBang(agentId));
    return marker;
}

// Only forgets the pointers; deleting the markers is left to the callers, which run this first so
// that no slot outlives its marker.
void CContext::ClearSquadAgentSlots(uint32_t agentId) {
    for (unsigned slot = 0; slot < SQUAD_MARKER_COUNT; ++slot)
        if (m_squadAgents[slot] && m_squadAgents[slot]->GetAgentId() == agentId)
            m_squadAgents[slot] = nullptr;
}

bool CContext::HasClientAgentMarker(uint32_t agentId, uint32_t clientType) const {
    if (auto* entry = const_cast<TSortedArray<TArray<CMarker*>>&>(m_clientAgents).Find(agentId))
        for (unsigned i = 0; i < entry->value.Count(); ++i)
            if (entry->value[i]->GetClientMarkerType() == clientType)
                return true;
    return false;
}

bool CContext::RemoveClientAgentMarker(uint32_t agentId, uint32_t clientType) {
    if (clientType == CLIENT_TYPE_EXPLICIT)
        ClearSquadAgentSlots(agentId);
    unsigned at = 0;
    auto* entry = m_clientAgents.Find(agentId, &at);
    if (!entry)
        return false;
    unsigned index = 0;
    while (index < entry->value.Count() && entry->value[index]->GetClientMarkerType() != clientType)
        ++index;
    if (index == entry->value.Count())
        return false;
    CMarker* oldTop = GetAgentMarker(agentId);
    CMarker* oldBang = GetAgentBang(agentId);
    CMarker* removed = entry->value[index];
    entry->value.RemoveAt(index);
    const bool empty = !entry->value.Count();
    // Dropping the emptied entry keeps the count of m_clientAgents at zero when no agent has
    // client markers, which CollectOnFloor tests for its short path.
    if (empty)
        m_clientAgents.RemoveAt(at);
    NotifyAgentChange(oldTop, GetAgentMarker(agentId), oldBang, GetAgentBang(agentId));
    MemDelete(removed);
    return true;
}

void CContext::RemoveAllClientAgentMarkers(uint32_t agentId) {
    ClearSquadAgentSlots(agentId);
    unsigned at = 0;
    auto* entry = m_clientAgents.Find(agentId, &at);
    if (!entry)
        return;
    CMarker* oldTop = GetAgentMarker(agentId);
    CMarker* oldBang = GetAgentBang(agentId);
    // The entry's array goes away with the entry, so the pointers are copied out first. They are
    // deleted only after the notification, which may still pass the old top marker and bang to
    // listeners. Markers that were neither are deleted without a notice.
    TArray<CMarker*> markers;
    for (unsigned i = 0; i < entry->value.Count(); ++i)
        markers.Add(entry->value[i]);
    m_clientAgents.RemoveAt(at);
    NotifyAgentChange(oldTop, GetAgentMarker(agentId), oldBang, GetAgentBang(agentId));
    for (unsigned i = 0; i < markers.Count(); ++i)
        MemDelete(markers[i]);
}

void CContext::SquadSetPositionMark(unsigned slot, const MarkerPoint& position) {
    DATA_CHECK_VOID(slot < SQUAD_MARKER_COUNT, "No valid case for switch variable 'markerSlot' of value %u", slot);
    // The old mark goes before the new position or definition is looked at, so a clearing position
    // or a missing definition leaves the slot empty.
    if (CMarker* old = m_squadPositions[slot]) {
        m_squadPositions[slot] = nullptr;
        RemovePositionMarker(old);
    }
    if (IsClearingPosition(position))
        return;
    const MarkerDef* def = s_findSquadDef ? s_findSquadDef(true, slot) : nullptr;
    DATA_CHECK_VOID(def, "squad position mark %u: markerDef", slot);
    MarkerDesc desc;
    desc.def = def;
    desc.coordType = 1;
    desc.markerType = MARKER_TYPE_GENERIC;
    desc.position = position;
    m_squadPositions[slot] = AddPositionMarker(desc, CLIENT_TYPE_EXPLICIT);
}

void CContext::SquadSetAgentMark(unsigned slot, uint32_t agentId) {
    DATA_CHECK_VOID(slot < SQUAD_MARKER_COUNT, "No valid case for switch variable 'markerSlot' of value %u", slot);
    // The agent's old mark goes with its slot (the squad moves a mark).
    if (agentId)
        for (unsigned other = 0; other < SQUAD_MARKER_COUNT; ++other)
            if (m_squadAgents[other] && m_squadAgents[other]->GetAgentId() == agentId)
                RemoveClientAgentMarker(agentId, CLIENT_TYPE_EXPLICIT);
    // The new agent's own mark is already gone here, so this is a different agent's mark. The
    // removal also empties the slot through ClearSquadAgentSlots.
    if (CMarker* old = m_squadAgents[slot])
        RemoveClientAgentMarker(old->GetAgentId(), CLIENT_TYPE_EXPLICIT);
    if (!agentId)
        return;
    const MarkerDef* def = s_findSquadDef ? s_findSquadDef(false, slot) : nullptr;
    DATA_CHECK_VOID(def, "squad agent mark %u: markerDef", slot);
    m_squadAgents[slot] =
        AddClientAgentMarker(agentId, def, MARKER_TYPE_GENERIC, CLIENT_TYPE_EXPLICIT, false, 0, 0);
}

void CContext::SquadSetAllMarks(const uint32_t (&agentIds)[SQUAD_MARKER_COUNT],
                                const MarkerPoint (&positions)[SQUAD_MARKER_COUNT]) {
    // Slots are applied in order, and an agent named twice ends in the later one: for 7, 7 the
    // second call takes the mark from slot 0 to slot 1. Swapping two agents works too, since
    // setting slot 0 first frees the slot its agent came from. An id of 0 clears its slot.
    for (unsigned slot = 0; slot < SQUAD_MARKER_COUNT; ++slot)
        SquadSetAgentMark(slot, agentIds[slot]);
    for (unsigned slot = 0; slot < SQUAD_MARKER_COUNT; ++slot)
        SquadSetPositionMark(slot, positions[slot]);
}

}  // namespace MarkerClient

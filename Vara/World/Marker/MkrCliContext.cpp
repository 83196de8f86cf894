// The marker context's server markers, top markers and bangs; the client's
// agent markers and squad marks are in MkrCliClient.cpp.

#include "Vara/World/Marker/MkrCliContext.h"

namespace MarkerClient {

// Owns the markers and decides which one an agent shows. Server markers of an agent are sorted by
// marker type, and the first of them competes with the agent's first client marker to be the top
// one. An edit to an agent's list reads top and bang, changes the list, reads them again and lets
// NotifyAgentChange announce the difference; position markers are announced directly. A removed
// marker is deleted only after its notice, because listeners receive the pointer. The walking and
// collecting functions read the same lists and depend on their order.
CContext::CContext() = default;

// The listeners on the other contexts are taken off before the markers go. OnContextDestroyed
// comes last, when the lists are already empty, so a listener can no longer look up markers in
// answer to it.
CContext::~CContext() {
    Unregister();
    if (m_pois)
        m_pois->RemoveListener(&m_poiListener);
    if (m_sectors)
        m_sectors->RemoveListener(&m_sectorListener);
    Reset();
    m_notifier.Notify(&IMarkerNotify::OnContextDestroyed);
}

// Deletes everything without sending a removal notice for each marker. A holder of marker pointers
// has to drop them by other means; m_resets rises with each call.
void CContext::Reset() {
    ++m_resets;
    for (unsigned i = 0; i < m_agents.Count(); ++i)
        for (unsigned k = 0; k < m_agents[i].value.Count(); ++k)
            MemDelete(m_agents[i].value[k].marker);
    m_agents.Entries().Free();
    for (unsigned i = 0; i < m_positions.Count(); ++i)
        MemDelete(m_positions[i].value);
    m_positions.Entries().Free();
    for (unsigned i = 0; i < m_clientPositions.Count(); ++i)
        MemDelete(m_clientPositions[i]);
    m_clientPositions.Free();
    for (unsigned i = 0; i < m_layoutMarkers.Count(); ++i)
        MemDelete(m_layoutMarkers[i]);
    m_layoutMarkers.Free();
    for (unsigned i = 0; i < m_clientAgents.Count(); ++i)
        for (unsigned k = 0; k < m_clientAgents[i].value.Count(); ++k)
            MemDelete(m_clientAgents[i].value[k]);
    m_clientAgents.Entries().Free();
    // The slots only borrow markers from the client lists, which were deleted above, so they are
    // cleared and not deleted again.
    for (unsigned slot = 0; slot < SQUAD_MARKER_COUNT; ++slot)
        m_squadAgents[slot] = m_squadPositions[slot] = nullptr;
}

// Works on a copy of the description with the agent id forced to 0, so the marker cannot pass for
// one of an agent. It is in the list before the notice goes out, and a listener that walks the
// markers will find it.
CMarker* CContext::AddPositionMarker(const MarkerDesc& desc, uint32_t clientType) {
    ASSERTMSG(clientType < MARKER_CLIENT_TYPES, "clientType < MARKER_CLIENT_TYPES");
    MarkerDesc own = desc;
    own.agentId = 0;
    CMarker* marker = MemNew<CMarker>(WldMemCategory(), this, own);
    marker->SetClientMarkerType(clientType);
    m_clientPositions.Add(marker);
    NotifyAdded(marker);
    return marker;
}

// Squad slots are cleared first, so a mark removed through this call leaves no dangling slot. Only
// markers in the client's own position list are announced and deleted; a pointer to a server or
// layout marker is left alone.
void CContext::RemovePositionMarker(CMarker* marker) {
    for (unsigned slot = 0; slot < SQUAD_MARKER_COUNT; ++slot)
        if (m_squadPositions[slot] == marker)
            m_squadPositions[slot] = nullptr;
    for (unsigned i = 0; i < m_clientPositions.Count(); ++i)
        if (m_clientPositions[i] == marker) {
            m_clientPositions.RemoveAt(i);
            NotifyRemoved(marker);
            MemDelete(marker);
            return;
        }
}

// Compares addresses and never reads through the pointer, so it may be asked about a marker that
// has since been deleted.
bool CContext::HoldsPositionMarker(const CMarker* marker) const {
    for (const CMarker* held : m_clientPositions)
        if (held == marker)
            return true;
    return false;
}

// The first item has the lowest marker type. The count is tested because an entry can be empty for
// a moment while a marker is being added or removed.
CMarker* CContext::FirstServerMarker(uint32_t agentId) const {
    auto* entry = const_cast<TSortedArray<TArray<AgentItem>>&>(m_agents).Find(agentId);
    return entry && entry->value.Count() ? entry->value[0].marker : nullptr;
}

CMarker* CContext::FirstClientMarker(uint32_t agentId) const {
    auto* entry = const_cast<TSortedArray<TArray<CMarker*>>&>(m_clientAgents).Find(agentId);
    return entry && entry->value.Count() ? entry->value[0] : nullptr;
}

// The client marker wins only with a strictly lower marker type.
CMarker* CContext::GetAgentMarker(uint32_t agentId) const {
    return TopOf(FirstServerMarker(agentId), FirstClientMarker(agentId));
}

// The client's markers come first: a squad mark's bang hides the server's.
CMarker* CContext::GetAgentBang(uint32_t agentId) const {
    if (auto* entry = const_cast<TSortedArray<TArray<CMarker*>>&>(m_clientAgents).Find(agentId))
        for (unsigned i = 0; i < entry->value.Count(); ++i)
            if (entry->value[i]->IsNamed())
                return entry->value[i];
    auto* entry = const_cast<TSortedArray<TArray<AgentItem>>&>(m_agents).Find(agentId);
    if (entry)
        for (unsigned i = 0; i < entry->value.Count(); ++i)
            if (entry->value[i].marker->IsNamed())
                return entry->value[i].marker;
    return nullptr;
}

// Agents of both lists, each once: an agent's top marker comes with the
// list it belongs to.
CMarker* CContext::NextMarker(uint32_t* cursor) const {
    // The cursor counts through five lists laid end to end: server agents, client agents, server
    // positions, client positions, layout markers. With 3 server agents and 2 client agents,
    // cursor 5 is the first server position. Adding or removing entries between calls shifts these
    // ranges, so a walk may then skip or repeat markers.
    const unsigned servers = m_agents.Count(), clients = m_clientAgents.Count();
    while (*cursor < servers) {
        const auto& entry = m_agents[(*cursor)++];
        if (!entry.value.Count())
            continue;
        CMarker* first = entry.value[0].marker;
        // An agent in both lists is returned here only if its server marker wins; otherwise the
        // second loop returns it. The client lookup is saved when there are no client agents at
        // all.
        if (TopOf(first, clients ? FirstClientMarker(entry.key) : nullptr) == first)
            return first;
    }
    while (*cursor < servers + clients) {
        const auto& entry = m_clientAgents[(*cursor)++ - servers];
        if (!entry.value.Count())
            continue;
        CMarker* first = entry.value[0];
        if (TopOf(FirstServerMarker(entry.key), first) == first)
            return first;
    }
    const uint32_t at = *cursor - servers - clients;
    if (at < m_positions.Count()) {
        ++*cursor;
        return m_positions[at].value;
    }
    if (at - m_positions.Count() < m_clientPositions.Count()) {
        ++*cursor;
        return m_clientPositions[at - m_positions.Count()];
    }
    if (at - m_positions.Count() - m_clientPositions.Count() < m_layoutMarkers.Count()) {
        ++*cursor;
        return m_layoutMarkers[at - m_positions.Count() - m_clientPositions.Count()];
    }
    return nullptr;
}

// Visits client agents first, then server agents, and uses the bang's client type to report each
// agent once. The first loop accepts only bangs of client markers; an agent whose client markers
// have no bang is passed over there and reported by the second loop if a server marker has one.
CMarker* CContext::NextAgentBang(uint32_t* cursor) const {
    const unsigned clients = m_clientAgents.Count(), servers = m_agents.Count();
    while (*cursor < clients) {
        const auto& entry = m_clientAgents[(*cursor)++];
        CMarker* bang = GetAgentBang(entry.key);
        if (bang && bang->GetClientMarkerType() < MARKER_CLIENT_TYPES)
            return bang;
    }
    while (*cursor < clients + servers) {
        const auto& entry = m_agents[(*cursor)++ - clients];
        CMarker* bang = GetAgentBang(entry.key);
        if (bang && bang->GetClientMarkerType() == MARKER_CLIENT_TYPES)
            return bang;
    }
    return nullptr;
}

// One pass over the arrays' storage: the compass asks every frame.
void CContext::CollectOnFloor(uint32_t floor, TArray<CMarker*>* out) const {
    const auto& agents = const_cast<TSortedArray<TArray<AgentItem>>&>(m_agents).Entries();
    // Without client markers the first server marker of an agent is its top one, so the
    // comparisons and lookups of NextMarker can be left out.
    if (!m_clientAgents.Count()) {
        for (const auto *agent = agents.Data(), *end = agent + agents.Count(); agent != end; ++agent)
            if (agent->value.Count() && agent->value.Data()->marker->GetFloor() == floor)
                out->Add(agent->value.Data()->marker);
    } else {
        uint32_t cursor = 0;
        const uint32_t agentsEnd = m_agents.Count() + m_clientAgents.Count();
        // After the last agent NextMarker runs on into the position lists and may return one of
        // their markers. The agent test drops it, since the loops below collect those lists and it
        // would otherwise appear twice.
        while (cursor < agentsEnd)
            if (CMarker* top = NextMarker(&cursor); top && top->IsAgentMarker() && top->GetFloor() == floor)
                out->Add(top);
    }
    // The position lists are filtered into room made for all of them.
    const auto& positions = const_cast<TSortedArray<CMarker*>&>(m_positions).Entries();
    const unsigned base = out->Count();
    // Grows the output to the largest possible result, writes the matches without further checks
    // and cuts the rest off at the end. With 10 markers already in the output and 6, 3 and 1
    // positions, it grows to 20; if 4 match, it ends at 14. What the caller had in the array
    // stays.
    out->SetCount(base + positions.Count() + m_clientPositions.Count() + m_layoutMarkers.Count());
    // Taken after the resize, because growing may move the storage.
    CMarker** const first = out->Data() + base;
    CMarker** kept = first;
    for (const auto *entry = positions.Data(), *end = entry + positions.Count(); entry != end; ++entry) {
        if (entry->value->GetFloor() == floor)
            *kept++ = entry->value;
    }
    for (CMarker* const *entry = m_clientPositions.Data(), *const *end = entry + m_clientPositions.Count();
         entry != end; ++entry) {
        if ((*entry)->GetFloor() == floor)
            *kept++ = *entry;
    }
    for (CMarker* const *entry = m_layoutMarkers.Data(), *const *end = entry + m_layoutMarkers.Count(); entry != end;
         ++entry) {
        if ((*entry)->GetFloor() == floor)
            *kept++ = *entry;
    }
    out->SetCount(base + static_cast<unsigned>(kept - first));
}

// Appends server markers only. For an agent just the first server marker is tested, even when a
// client marker outranks it, so an event marker further down the list is not reported.
void CContext::CollectEventMarkers(uint32_t eventId, TArray<CMarker*>* out) const {
    for (unsigned i = 0; i < m_positions.Count(); ++i)
        if (m_positions[i].value->IsEventMarker() && m_positions[i].value->GetContentId() == eventId)
            out->Add(m_positions[i].value);
    for (unsigned i = 0; i < m_agents.Count(); ++i) {
        CMarker* top = m_agents[i].value.Count() ? m_agents[i].value[0].marker : nullptr;
        if (top && top->IsEventMarker() && top->GetContentId() == eventId)
            out->Add(top);
    }
}

// Server markers of an agent advance even when they are not the top one, so one that moves up
// later has kept pace.
void CContext::Advance(float seconds) {
    for (unsigned i = 0; i < m_agents.Count(); ++i)
        for (unsigned k = 0; k < m_agents[i].value.Count(); ++k)
            m_agents[i].value[k].marker->Advance(seconds);
    for (unsigned i = 0; i < m_positions.Count(); ++i)
        m_positions[i].value->Advance(seconds);
    for (unsigned i = 0; i < m_clientPositions.Count(); ++i)
        m_clientPositions[i]->Advance(seconds);
    for (unsigned i = 0; i < m_layoutMarkers.Count(); ++i)
        m_layoutMarkers[i]->Advance(seconds);
}

void CContext::NotifyAdded(CMarker* marker) {
    m_notifier.Notify(&IMarkerNotify::OnMarkerAdded, marker);
    if (marker->IsFlagged())
        m_notifier.Notify(&IMarkerNotify::OnFlaggedMarkerAdded, marker);
}

// Reads the marker after the first notice, so callers must keep it alive until this returns.
void CContext::NotifyRemoved(CMarker* marker) {
    m_notifier.Notify(&IMarkerNotify::OnMarkerRemoved, marker);
    if (marker->IsFlagged())
        m_notifier.Notify(&IMarkerNotify::OnFlaggedMarkerRemoved, marker);
}

// A top marker with a bang image counts as the bang when none other is.
void CContext::NotifyAgentChange(CMarker* oldTop, CMarker* newTop, CMarker* oldBang, CMarker* newBang) {
    if (!oldBang && oldTop && oldTop->IsNamed())
        oldBang = oldTop;
    if (!newBang && newTop && newTop->IsNamed())
        newBang = newTop;
    // Added and removed mean here that a marker became or ceased to be the top one. If a client
    // marker of type 1 covers a server marker of type 3, the server marker is reported removed
    // although it still exists, and is reported added again once the client marker goes. The
    // removal is sent first, so a listener never counts two top markers for the agent.
    if (oldTop != newTop) {
        if (oldTop)
            NotifyRemoved(oldTop);
        if (newTop)
            NotifyAdded(newTop);
    }
    if (oldBang != newBang) {
        if (oldBang)
            m_notifier.Notify(&IMarkerNotify::OnBangRemoved, oldBang);
        if (newBang)
            m_notifier.Notify(&IMarkerNotify::OnBangAdded, newBang);
    }
}

CMarker* CContext::AddServerAgentMarker(uint32_t markerId, const MarkerDesc& desc, uint32_t color) {
    unsigned at = 0;
    auto* entry = m_agents.Find(desc.agentId, &at);
    if (!entry)
        entry = &m_agents.InsertAt(at, desc.agentId);
    CMarker* oldTop = GetAgentMarker(desc.agentId);
    CMarker* oldBang = GetAgentBang(desc.agentId);
    // Server agent markers never carry the creator flag or the secondary and extra content ids,
    // whatever the description says.
    MarkerDesc agentDesc = desc;
    agentDesc.flags &= ~MARKER_FLAG_CREATOR;
    agentDesc.secondaryContentId = 0;
    agentDesc.extraContentId = 0;
    CMarker* marker = MemNew<CMarker>(WldMemCategory(), this, agentDesc);
    TArray<AgentItem>& items = entry->value;
    unsigned index = 0;
    // A new marker goes before those of equal type, so the latest of them becomes the first. With
    // types 2, 5, 5 a new 5 is put at index 1, and a new 2 at index 0.
    while (index < items.Count() && items[index].markerType < desc.markerType)
        ++index;
    items.InsertAt(index) = {marker, markerId, desc.markerType};
    // The color is set before the notice, so listeners already see it.
    marker->SetColor(color);
    NotifyAgentChange(oldTop, GetAgentMarker(desc.agentId), oldBang, GetAgentBang(desc.agentId));
    return marker;
}

CMarker* CContext::AddServerPositionMarker(uint32_t markerId, const MarkerDesc& desc, uint32_t color) {
    unsigned at = 0;
    m_positions.Find(markerId, &at);
    CMarker* marker = MemNew<CMarker>(WldMemCategory(), this, desc);
    m_positions.InsertAt(at, markerId).value = marker;
    marker->SetColor(color);
    NotifyAdded(marker);
    return marker;
}

bool CContext::RemoveServerAgentMarker(uint32_t agentId, uint32_t markerId) {
    unsigned at = 0;
    auto* entry = m_agents.Find(agentId, &at);
    if (!entry)
        return false;
    // Both are still needed after the item has left the list, to tell whether the agent now shows
    // something else. Removing a marker that was neither top nor bang sends nothing.
    CMarker* oldTop = GetAgentMarker(agentId);
    CMarker* oldBang = GetAgentBang(agentId);
    TArray<AgentItem>& items = entry->value;
    CMarker* removed = nullptr;
    for (unsigned i = 0; i < items.Count(); ++i)
        if (items[i].markerId == markerId) {
            removed = items[i].marker;
            items.RemoveAt(i);
            break;
        }
    NotifyAgentChange(oldTop, GetAgentMarker(agentId), oldBang, GetAgentBang(agentId));
    MemDelete(removed);
    if (!m_agents[at].value.Count())
        m_agents.RemoveAt(at);
    return true;
}

bool CContext::RemoveServerPositionMarker(uint32_t markerId) {
    unsigned at = 0;
    auto* entry = m_positions.Find(markerId, &at);
    if (!entry)
        return false;
    // The pointer is saved because removing the entry invalidates it, while the notice and the
    // delete come afterwards.
    CMarker* marker = entry->value;
    m_positions.RemoveAt(at);
    NotifyRemoved(marker);
    MemDelete(marker);
    return true;
}

CMarker* CContext::FindServerPositionMarker(uint32_t markerId) const {
    auto* entry = const_cast<TSortedArray<CMarker*>&>(m_positions).Find(markerId);
    return entry ? entry->value : nullptr;
}

CMarker* CContext::FindServerAgentMarker(uint32_t agentId, uint32_t markerId) const {
    auto* entry = const_cast<TSortedArray<TArray<AgentItem>>&>(m_agents).Find(agentId);
    if (entry)
        for (unsigned i = 0; i < entry->value.Count(); ++i)
            if (entry->value[i].markerId == markerId)
                return entry->value[i].marker;
    return nullptr;
}

// Positions are keyed by marker id and found directly. Agent markers are keyed by agent id, so
// without the agent all their lists must be searched; FindServerAgentMarker is the cheaper call
// when the agent is known.
CMarker* CContext::FindServerMarker(uint32_t markerId) const {
    if (CMarker* marker = FindServerPositionMarker(markerId))
        return marker;
    for (unsigned i = 0; i < m_agents.Count(); ++i)
        for (unsigned k = 0; k < m_agents[i].value.Count(); ++k)
            if (m_agents[i].value[k].markerId == markerId)
                return m_agents[i].value[k].marker;
    return nullptr;
}

// The old floor is read before the store and passed along, while the marker itself already answers
// with the new one. The notice is sent even if both are equal.
void CContext::SetServerMarkerFloor(CMarker* marker, uint32_t floor) {
    const uint32_t old = marker->GetFloor();
    marker->StoreFloor(floor);
    m_notifier.Notify(&IMarkerNotify::OnMarkerFloorChanged, marker, old);
}

}  // namespace MarkerClient

void MkrCliContextStartup() { CMarkerContextSlot::Register(); }

#pragma once
// The marker context: the map markers the client shows. This holds the
// markers the game server places (messages 770-776, MkrCliMsg.h) on agents
// and at positions; listeners (the world map, the compass, the HUD's bangs)
// see, per agent, only its top marker and its bang. One context per client
// context thread, in property slot 50 (MarkerClientContext).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Marker/MkrCliMarker.h"

namespace MarkerClient {

// In slot order; every operation does nothing unless a listener overrides it.
class IMarkerNotify {
public:
    virtual void OnContextDestroyed() {}
    virtual void OnMarkerAdded(CMarker* marker) { (void)marker; }
    virtual void OnBangAdded(CMarker* marker) { (void)marker; }
    virtual void OnFlaggedMarkerAdded(CMarker* marker) { (void)marker; }
    virtual void OnMarkerRemoved(CMarker* marker) { (void)marker; }
    virtual void OnBangRemoved(CMarker* marker) { (void)marker; }
    virtual void OnFlaggedMarkerRemoved(CMarker* marker) { (void)marker; }
    virtual void OnMarkerFloorChanged(CMarker* marker, uint32_t oldFloor) { (void)marker, (void)oldFloor; }
    virtual void OnMarkerFlagsChanged(CMarker* marker, uint32_t oldFlags) { (void)marker, (void)oldFlags; }
    virtual void OnMarkerColorChanged(CMarker* marker, uint32_t color) { (void)marker, (void)color; }

protected:
    ~IMarkerNotify() = default;
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The agent's top marker and bang (server markers: the first in
    // marker-type order, and the first with a bang image).
    CMarker* GetAgentMarker(uint32_t agentId) const;
    CMarker* GetAgentBang(uint32_t agentId) const;
    // Walks each agent's top marker once, then the position markers.
    CMarker* NextMarker(uint32_t* cursor) const;
    // What the compass shows of one floor: the markers NextMarker walks
    // that stand on it, in the same order, appended.
    void CollectOnFloor(uint32_t floor, TArray<CMarker*>* out) const;
    // Position markers of marker type 8 for the event, then agents' top markers.
    void CollectEventMarkers(uint32_t eventId, TArray<CMarker*>* out) const;
    void Advance(float seconds);
    // Destroys every marker; tells no one.
    void Reset();
    unsigned GetServerAgentCount() const { return m_agents.Count(); }
    unsigned GetServerPositionCount() const { return m_positions.Count(); }

    void AddNotify(IMarkerNotify* notify) { m_notifier.Add(notify); }
    void RemoveNotify(IMarkerNotify* notify) { m_notifier.Remove(notify); }

    // ---- Server markers ----
    CMarker* AddServerAgentMarker(uint32_t markerId, const MarkerSpec& spec, uint32_t color);
    CMarker* AddServerPositionMarker(uint32_t markerId, const MarkerSpec& spec, uint32_t color);
    // False when the agent holds no server markers (a missing id changes nothing).
    bool RemoveServerAgentMarker(uint32_t agentId, uint32_t markerId);
    bool RemoveServerPositionMarker(uint32_t markerId);
    // ---- The client's position markers ----
    // Client type 27 unless given; listeners hear of it.
    CMarker* AddPositionMarker(const MarkerSpec& spec, uint32_t clientType = MARKER_CLIENT_TYPES - 1);
    void RemovePositionMarker(CMarker* marker);

    // Position markers first, then every agent's.
    CMarker* FindServerMarker(uint32_t markerId) const;
    CMarker* FindServerAgentMarker(uint32_t agentId, uint32_t markerId) const;
    CMarker* FindServerPositionMarker(uint32_t markerId) const;
    void SetServerMarkerFloor(CMarker* marker, uint32_t floor);

    // Raised by markers.
    void NotifyFlagsChanged(CMarker* marker, uint32_t oldFlags) {
        m_notifier.Notify(&IMarkerNotify::OnMarkerFlagsChanged, marker, oldFlags);
    }
    void NotifyColorChanged(CMarker* marker, uint32_t color) {
        m_notifier.Notify(&IMarkerNotify::OnMarkerColorChanged, marker, color);
    }

private:
    struct AgentItem {
        CMarker* marker;
        uint32_t markerId;
        uint32_t markerType;
    };
    void NotifyAgentChange(CMarker* oldTop, CMarker* newTop, CMarker* oldBang, CMarker* newBang);
    void NotifyAdded(CMarker* marker);
    void NotifyRemoved(CMarker* marker);

    TSortedArray<TArray<AgentItem>> m_agents;
    TSortedArray<CMarker*> m_positions;
    TArray<CMarker*> m_clientPositions{64};
    TWorldListeners<IMarkerNotify> m_notifier;
};

}  // namespace MarkerClient

constexpr unsigned PROP_SLOT_MARKER_CLIENT = 50;
using CMarkerContextSlot = TWorldContextSlot<MarkerClient::CContext, PROP_SLOT_MARKER_CLIENT>;

inline MarkerClient::CContext* MarkerClientContext() { return CMarkerContextSlot::Get(); }
void MkrCliContextStartup();

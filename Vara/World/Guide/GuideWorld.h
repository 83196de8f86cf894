#pragma once
// The content guide's view of the world: the current map and its layout,
// the routes to other maps, the points of interest, the tasks and skill
// challenges of the layout, the world map's markers and the controlled
// character's position, read from the world contexts of the calling thread
// (the client context thread, where the guide runs) each time the guide
// asks. It also places the guide's target marker through the marker
// context.
//
//   GuideWorldStartup();                 // in the world contexts' start-up
//   CharCliGetContentGuideWorld()->GetPois(&count);
//
// Where the world keeps no index of its own the lists are built from the
// layout's content entries and the contexts' state on every call:
//  - the layout keeps no map connections: a map is reached through the
//    waypoints (usable, unlocked resurrection shrines) the server registered
//    on it, each a connection to its map at the waypoint, since it takes
//    the player there from anywhere. A route is the cheapest of them at the
//    point-of-interest context's travel cost;
//  - the layout's map entries hold no sector outlines, so there are no
//    sectors and a task has no area;
//  - layout positions are map coordinates, the frame the controlled
//    character stands in;
//  - what the player knows of tasks and skill challenges is what the world
//    map's markers read (MarkerClient::GetProgress: the controlled player's
//    task and skill managers, MkrCliProgress.h); without it there are none;
//  - the controlled character stands where its agent is.
//
// The view also passes on to the controlled player's guide what the point-
// of-interest and sector contexts tell of a changed point of interest (one
// unlocked, a shrine switched on or off) or sector (entered, revealed), so a
// target that is that object is chosen again at once rather than at the
// guide's next pass, and what the event context tells of an event, so the
// label of the server's current event follows its short text. The contexts are the client context thread's own and
// exist only once that thread runs, so the view joins them on the first
// question the guide asks there and leaves them when it goes or they do.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"

namespace MarkerClient {
class CMarker;
}

namespace ContentGuideWorld {

class CWorld final : public CharClient::IContentGuideWorld {
public:
    CWorld() = default;
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    uint32_t GetCurrentMap() const override;
    // A map of the current continent's layout; open-world maps (type 5)
    // are candidates, placeholders are excluded. The layout keeps no level
    // range: any level fits.
    bool GetMapDef(uint32_t mapId, CharClient::GuideMapDef* out) const override;
    bool IsGuideSuppressed() const override;
    unsigned GetLayoutMapCount() const override;
    uint32_t GetLayoutMap(unsigned index) const override;
    // The waypoints on the other maps of the current continent.
    unsigned GetConnectionCount() const override;
    bool GetConnection(unsigned index, CharClient::GuideConnection* out) const override;
    // The cheapest waypoint of the map the traveller may use.
    bool QueryRoute(uint32_t toMap, uint32_t level, const CharClient::GuidePoint& from,
                    const CharClient::IGuideTravelFilter& filter, CharClient::GuideRoute* out) const override;
    // The registered waypoints, then the current layout map's points of
    // interest the server has not registered; completed once unlocked.
    const CharClient::GuidePoi* GetPois(unsigned* count) const override;
    // The layout's tasks the player's task manager knows.
    const CharClient::GuideTask* GetTasks(unsigned* count) const override;
    const CharClient::GuideSkillChallenge* GetSkillChallenges(unsigned* count) const override;
    // The markers the server placed at positions.
    const CharClient::GuideMarker* GetMarkers(unsigned* count) const override;
    bool GetControlledPosition(CharClient::GuidePoint* out) const override;
    uint32_t AddTargetMarker(uint32_t objectType, const CharClient::GuidePoint& at) override;
    void MoveTargetMarker(uint32_t handle, const CharClient::GuidePoint& at) override;
    void RemoveTargetMarker(uint32_t handle) override;
    // The event's short text.
    std::u16string GetEventLabel(uint32_t eventId) const override;
    // Maps and points of interest.
    TextCoded GetObjectName(const CharClient::ContentDirection::CTargetObjectInfo& object,
                            bool alternative) const override;

    // The marker behind a handle while the marker context still holds it.
    MarkerClient::CMarker* FindTargetMarker(uint32_t handle) const;
    // Joins the calling thread's point-of-interest, sector and event
    // contexts (the guide's questions do so on their own).
    void Listen() const;
    bool IsListening() const;

private:
    // A listener of one context of the calling thread. The contexts tell
    // of their going by an operation of the same name, so each has a
    // listener of its own.
    template <class Notify, class Context, Context* (*GetContext)(), void (Context::*Add)(Notify*),
              void (Context::*Remove)(Notify*)>
    class TContextListener : public Notify {
    public:
        TContextListener() = default;
        ~TContextListener() { Leave(); }
        TContextListener(const TContextListener&) = delete;
        TContextListener& operator=(const TContextListener&) = delete;
        void Join() {
            Context* context = GetContext();
            if (context == m_context)
                return;
            Leave();
            if (context)
                (context->*Add)(this);
            m_context = context;
        }
        void Leave() {
            if (m_context)
                (m_context->*Remove)(this);
            m_context = nullptr;
        }
        bool IsJoined() const { return m_context != nullptr; }

    private:
        void OnContextDestroyed() final { Leave(); }
        Context* m_context = nullptr;
    };
    class CPoiListener final
        : public TContextListener<PointOfInterestClient::IPointOfInterestNotify, PointOfInterestClient::CContext,
                                  &PoiClientContext, &PointOfInterestClient::CContext::AddListener,
                                  &PointOfInterestClient::CContext::RemoveListener> {
        void OnResShrineActiveChanged(const PointOfInterestClient::CPointOfInterest* poi) override;
        void OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) override;
    };
    class CSectorListener final
        : public TContextListener<SectorClient::ISectorNotify, SectorClient::CContext, &SectorClientContext,
                                  &SectorClient::CContext::AddListener, &SectorClient::CContext::RemoveListener> {
        void OnCurrentSectorChanged(const void* sectorDef) override;
        void OnSectorRevealed(const void* sectorDef, bool revealed) override;
    };
    // An event's short text is its label: its arrival, the event's own
    // arrival and its icon's change are what can change the label.
    class CEventListener final
        : public TContextListener<EventClient::IEventBroadcastNotify, EventClient::CContext, &EventClientContext,
                                  &EventClient::CContext::RegisterNotify, &EventClient::CContext::UnregisterNotify> {
        void OnEventAdded(uint32_t key) override;
        void OnEventChanged(uint32_t key) override;
        void OnEventShortText(uint32_t key) override;
        // A reset drops every event and wants its listeners gone; the view
        // joins again on the guide's next question.
        void OnEventsReset() override { Leave(); }
    };
    struct TargetMarker {
        uint32_t handle;
        MarkerClient::CMarker* marker;
    };
    void CollectLayoutMaps() const;

    mutable TArray<uint32_t> m_layoutMaps{16};
    mutable TArray<CharClient::GuideConnection> m_connections{16};
    mutable TArray<CharClient::GuidePoi> m_pois{32};
    mutable TArray<CharClient::GuideTask> m_tasks{16};
    mutable TArray<CharClient::GuideSkillChallenge> m_challenges{16};
    mutable TArray<CharClient::GuideMarker> m_markers{16};
    TArray<TargetMarker> m_targets{2};
    mutable CPoiListener m_poiListener;
    mutable CSectorListener m_sectorListener;
    mutable CEventListener m_eventListener;
    uint32_t m_lastHandle = 0;
};

}  // namespace ContentGuideWorld

// Installs the world's guide view for the content guide (in the world
// contexts' start-up) and removes it again.
void GuideWorldStartup();
void GuideWorldShutdown();
ContentGuideWorld::CWorld* GuideWorldGet();

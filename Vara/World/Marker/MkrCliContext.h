#pragma once
// The marker context: the map markers the client shows. This holds the
// markers the game server places (messages 770-776, MkrCliMsg.h) on agents
// and at positions, the client's own markers on agents (at most one of each
// client type per agent) and at positions, and the eight squad marks on
// agents and in the world; listeners (the world map, the compass, the HUD's
// bangs) see, per agent, only its top marker and its bang. One context per
// client context thread, in property slot 50 (MarkerClientContext).

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"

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

// The squad marks: eight on agents and eight at world positions.
constexpr unsigned SQUAD_MARKER_COUNT = 8;
// The client type of squad and other explicit markers.
constexpr uint32_t CLIENT_TYPE_EXPLICIT = 27;

// The marker definition of a squad mark's slot (each slot has a fixed
// configuration record of the content); null: the content lacks it.
using SquadDefFinder = const MarkerDef* (*)(bool positionMark, unsigned slot);
void SetSquadDefFinder(SquadDefFinder finder);

// What the player's skill-challenge and training managers report.
class IMarkerProgressNotify {
public:
    virtual void OnSkillChallengeChanged() {}
    virtual void OnTrainingChanged() {}

protected:
    ~IMarkerProgressNotify() = default;
};

// What the controlled player knows of its tasks, skill challenges and
// training points (its task, skill-challenge and training managers). The
// world installs it; without one there is no player and nothing is known.
class IMarkerProgress {
public:
    // Puts the listener on the player's skill-challenge and training
    // managers, or takes it off; a null player has none.
    virtual void AddProgressNotify(CharClient::CPlayer* player, IMarkerProgressNotify* notify) {
        (void)player, (void)notify;
    }
    virtual void RemoveProgressNotify(CharClient::CPlayer* player, IMarkerProgressNotify* notify) {
        (void)player, (void)notify;
    }
    virtual bool HasPlayer() = 0;
    virtual bool IsTaskKnown(uint32_t taskId) = 0;
    virtual bool IsTaskComplete(uint32_t taskId) = 0;
    // The id the player's manager gives a challenge's Guid; false when it
    // does not know the Guid.
    virtual bool GetSkillChallengeId(const Guid& guid, uint32_t* id) = 0;
    virtual bool IsSkillChallengeComplete(const Guid& guid) = 0;
    virtual bool IsTrainingComplete(uint32_t trainingId) = 0;
    virtual bool IsTrainingStarted(uint32_t trainingId) = 0;

protected:
    ~IMarkerProgress() = default;
};
void SetProgress(IMarkerProgress* progress);
IMarkerProgress* GetProgress();

// The squad's marks as the squad context hands them over: a mark at a
// position (all of x, y and z +infinity: none) or on an agent (0: none) in
// a slot, or all sixteen at once.
struct SquadMarks {
    uint32_t agentIds[SQUAD_MARKER_COUNT];
    MarkerPoint positions[SQUAD_MARKER_COUNT];
};
class ISquadMarkNotify {
public:
    virtual void OnSquadPositionMark(unsigned slot, const MarkerPoint& position) = 0;
    virtual void OnSquadAgentMark(unsigned slot, uint32_t agentId) = 0;
    virtual void OnSquadAllMarks(const void* squad, const SquadMarks& marks) = 0;

protected:
    ~ISquadMarkNotify() = default;
};
// The squad context's side: its listeners of the marks. The client has no
// squad context yet; what keeps the squad's marks installs itself here, and
// the marker context follows it from its next registration on.
class ISquadMarkSource {
public:
    virtual void AddMarkNotify(ISquadMarkNotify* notify) = 0;
    virtual void RemoveMarkNotify(ISquadMarkNotify* notify) = 0;

protected:
    ~ISquadMarkSource() = default;
};
void SetSquadMarkSource(ISquadMarkSource* source);

// The client types of the markers made from the layout and the player's progress.
enum : uint32_t {
    CLIENT_TYPE_TASK = 12,
    CLIENT_TYPE_TASK_COMPLETE = 14,
    CLIENT_TYPE_TRAINING = 17,
    CLIENT_TYPE_TRAINING_STARTED = 18,
    CLIENT_TYPE_TRAINING_COMPLETE = 19,
    CLIENT_TYPE_CHALLENGE = 20,
    CLIENT_TYPE_CHALLENGE_COMPLETE = 22,
    CLIENT_TYPE_LAYOUT_POI = 25,
    CLIENT_TYPE_TYPE26 = 26,
    CLIENT_TYPE_NO_PLAYER = 28,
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
    // Destroys every marker and clears the squad slots; tells no one.
    void Reset();
    unsigned GetServerAgentCount() const { return m_agents.Count(); }
    unsigned GetClientAgentCount() const { return m_clientAgents.Count(); }
    unsigned GetServerPositionCount() const { return m_positions.Count(); }

    void AddNotify(IMarkerNotify* notify) { m_notifier.Add(notify); }
    void RemoveNotify(IMarkerNotify* notify) { m_notifier.Remove(notify); }

    // ---- Server markers ----
    CMarker* AddServerAgentMarker(uint32_t markerId, const MarkerDesc& desc, uint32_t color);
    CMarker* AddServerPositionMarker(uint32_t markerId, const MarkerDesc& desc, uint32_t color);
    // False when the agent holds no server markers (a missing id changes nothing).
    bool RemoveServerAgentMarker(uint32_t agentId, uint32_t markerId);
    bool RemoveServerPositionMarker(uint32_t markerId);
    // ---- The client's position markers ----
    // Client type 27 unless given; listeners hear of it.
    CMarker* AddPositionMarker(const MarkerDesc& desc, uint32_t clientType = MARKER_CLIENT_TYPES - 1);
    void RemovePositionMarker(CMarker* marker);
    // Whether the marker is one of the client's position markers still.
    bool HoldsPositionMarker(const CMarker* marker) const;
    // Counts the resets: a marker held across one is gone, whatever its
    // address holds now.
    uint32_t GetResetCount() const { return m_resets; }

    // ---- The client's agent markers ----
    // The definition is the client type's default for the current map; null
    // (logged) when the content has none, or when the agent already holds a
    // marker of the client type. The flag sets the marker's creator bit.
    CMarker* AddClientAgentMarker(uint32_t agentId, uint32_t clientType, bool flag, uint32_t contentId = 0,
                                  uint32_t secondaryContentId = 0);
    // With a given definition and marker type.
    CMarker* AddClientAgentMarker(uint32_t agentId, const MarkerDef* def, uint32_t markerType, uint32_t clientType,
                                  bool flag, uint32_t contentId = 0, uint32_t secondaryContentId = 0);
    bool HasClientAgentMarker(uint32_t agentId, uint32_t clientType) const;
    // False when the agent holds none of that client type.
    bool RemoveClientAgentMarker(uint32_t agentId, uint32_t clientType);
    void RemoveAllClientAgentMarkers(uint32_t agentId);
    // Walks the agents of the client markers, then those of the server
    // markers, returning each agent's bang from the list it comes from.
    CMarker* NextAgentBang(uint32_t* cursor) const;

    // ---- What the context follows ----
    // On connecting to the game server: the character client context (the
    // controlled character and player, and the player's readiness), the
    // portal client's contacts and the squad's marks, each once.
    void Register();
    // On leaving it: the reverse of Register and of what followed from it,
    // then Reset.
    void Unregister();
    bool IsRegistered() const { return m_registered; }
    // The controlled character changed: the context listens to the new one
    // (its change of world value re-announces every marker).
    void OnControlledCharacterChanged(CharClient::CCharacter* previous, CharClient::CCharacter* current);
    // The controlled player changed: the context follows the new player's
    // skill-challenge and training managers.
    void OnControlledPlayerChanged(CharClient::CPlayer* previous, CharClient::CPlayer* current);
    // Every marker NextMarker walks is removed and added again for the
    // listeners (with its bang, when it is named).
    void ReannounceMarkers();
    // A portal object of kind 6 or 7 makes the controlled player take back
    // the waypoint markers it placed. Which of the portal client's listener
    // operations hands such an object over is not settled, so nothing calls
    // this yet.
    void OnPortalObjectOfKind(uint32_t kind);

    // ---- Markers of the map layout ----
    // The controlled player is ready: the current continent's tasks,
    // training points, skill challenges, unlocked points of interest of
    // type 3 and type-26 entries get their markers, and the context follows
    // the sector context's reveals and the point-of-interest context's
    // unlocks (each registration once).
    void OnPlayerReady();
    // The player's skill-challenge or training manager changed: the first
    // marker whose state no longer matches is made again (one per call).
    void OnSkillChallengeChanged();
    void OnTrainingChanged();
    // The client type a training point's marker has now.
    static uint32_t TrainingPointClientType(uint32_t trainingId);

    unsigned GetLayoutMarkerCount() const { return m_layoutMarkers.Count(); }
    // A marker of a point of interest, a shrine or a point kind stands on
    // the current map when its point's map is the current one; other agent
    // markers always do, other position markers never.
    static bool IsOnCurrentMap(const CMarker* marker);

    // ---- Squad marks (from the squad context) ----
    // A slot of 8 or more is ignored (logged). A position whose x, y and z
    // are all +infinity only clears the slot.
    void SquadSetPositionMark(unsigned slot, const MarkerPoint& position);
    // Moves the mark to the agent (taking it from any slot the agent held);
    // agent 0 only clears the slot.
    void SquadSetAgentMark(unsigned slot, uint32_t agentId);
    void SquadSetAllMarks(const uint32_t (&agentIds)[SQUAD_MARKER_COUNT],
                          const MarkerPoint (&positions)[SQUAD_MARKER_COUNT]);
    CMarker* GetSquadAgentMark(unsigned slot) const { return slot < SQUAD_MARKER_COUNT ? m_squadAgents[slot] : nullptr; }
    CMarker* GetSquadPositionMark(unsigned slot) const {
        return slot < SQUAD_MARKER_COUNT ? m_squadPositions[slot] : nullptr;
    }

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
    // The character client context's controlled character, player and readiness.
    class CCharContextListener final : public CharClient::IContextNotify {
    public:
        explicit CCharContextListener(CContext* owner) : m_owner(owner) {}
        void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
        void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
        void OnPlayerDataReady() override { m_owner->OnPlayerReady(); }

    private:
        CContext* m_owner;
    };
    // The controlled character's change of world value.
    class CCharacterListener final : public CharClient::ICharacterNotify {
    public:
        explicit CCharacterListener(CContext* owner) : m_owner(owner) {}
        void OnCharacterEvent129(CharClient::CCharacter*) override { m_owner->ReannounceMarkers(); }
        void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    private:
        CContext* m_owner;
    };
    class CProgressListener final : public IMarkerProgressNotify {
    public:
        explicit CProgressListener(CContext* owner) : m_owner(owner) {}
        void OnSkillChallengeChanged() override { m_owner->OnSkillChallengeChanged(); }
        void OnTrainingChanged() override { m_owner->OnTrainingChanged(); }

    private:
        CContext* m_owner;
    };
    // The portal client; the context forgets a portal that goes.
    class CPortalListener final : public PortalClient::IContextNotify {
    public:
        explicit CPortalListener(CContext* owner) : m_owner(owner) {}
        void OnContextDestroying() override;

    private:
        CContext* m_owner;
    };
    class CSquadListener final : public ISquadMarkNotify {
    public:
        explicit CSquadListener(CContext* owner) : m_owner(owner) {}
        void OnSquadPositionMark(unsigned slot, const MarkerPoint& position) override {
            m_owner->SquadSetPositionMark(slot, position);
        }
        void OnSquadAgentMark(unsigned slot, uint32_t agentId) override { m_owner->SquadSetAgentMark(slot, agentId); }
        void OnSquadAllMarks(const void*, const SquadMarks& marks) override {
            m_owner->SquadSetAllMarks(marks.agentIds, marks.positions);
        }

    private:
        CContext* m_owner;
    };
    // Follows the point-of-interest context's unlocks.
    class CPoiListener final : public PointOfInterestClient::IPointOfInterestNotify {
    public:
        explicit CPoiListener(CContext* owner) : m_owner(owner) {}
        void OnContextDestroyed() override;
        void OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) override;

    private:
        CContext* m_owner;
    };
    // Follows the sector context's reveals.
    class CSectorListener final : public SectorClient::ISectorNotify {
    public:
        explicit CSectorListener(CContext* owner) : m_owner(owner) {}
        void OnSectorRevealed(const void* sectorDef, bool revealed) override;
        void OnContextDestroyed() override;

    private:
        CContext* m_owner;
    };
    void AddLayoutPoiMarkers(const void* layoutMap, const void* onlyDef);
    void AddLayoutTaskMarkers();
    void AddLayoutTrainingMarkers(const void* onlySector);
    void AddLayoutSkillChallengeMarkers(const void* onlySector);
    void AddLayoutType26Markers();
    // A position marker of a skill challenge or training point (coordinate
    // type 1: the position is in the map's coordinates).
    CMarker* AddMapMarker(uint32_t clientType, uint32_t coordType, uint32_t id, const MarkerPoint& position,
                          const void* mapDef, const void* sectorDef);
    void AddLayoutMarker(const MarkerDesc& desc, uint32_t clientType);
    bool ShowsPositionMarker(uint32_t (*idOf)(const CMarker*), uint32_t id) const;
    // The squad's agent slots that hold a mark of the agent forget it.
    void ClearSquadAgentSlots(uint32_t agentId);

    struct AgentItem {
        CMarker* marker;
        uint32_t markerId;
        uint32_t markerType;
    };
    void NotifyAgentChange(CMarker* oldTop, CMarker* newTop, CMarker* oldBang, CMarker* newBang);
    // The agent's first server and first client marker (null for none).
    CMarker* FirstServerMarker(uint32_t agentId) const;
    CMarker* FirstClientMarker(uint32_t agentId) const;
    static CMarker* TopOf(CMarker* server, CMarker* client) {
        return client && (!server || client->GetMarkerType() < server->GetMarkerType()) ? client : server;
    }
    void NotifyAdded(CMarker* marker);
    void NotifyRemoved(CMarker* marker);

    TSortedArray<TArray<AgentItem>> m_agents;
    TSortedArray<CMarker*> m_positions;
    TArray<CMarker*> m_clientPositions{64};
    // By agent; each list in client-type order.
    TSortedArray<TArray<CMarker*>> m_clientAgents;
    // Made from the layout; only added until the next reset.
    TArray<CMarker*> m_layoutMarkers{64};
    CCharContextListener m_charContextListener{this};
    CCharacterListener m_characterListener{this};
    CProgressListener m_progressListener{this};
    CPortalListener m_portalListener{this};
    CSquadListener m_squadListener{this};
    bool m_registered = false;
    // What it is registered with, while it is.
    CharClient::CContext* m_characters = nullptr;
    CharClient::CCharacter* m_character = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    IMarkerProgress* m_progress = nullptr;
    PortalClient::CContext* m_portal = nullptr;
    ISquadMarkSource* m_squad = nullptr;
    CPoiListener m_poiListener{this};
    CSectorListener m_sectorListener{this};
    bool m_poiRegistered = false;
    bool m_sectorRegistered = false;
    SectorClient::CContext* m_sectors = nullptr;
    // The context it listens to while it does (its slot empties before it goes).
    PointOfInterestClient::CContext* m_pois = nullptr;
    uint32_t m_resets = 0;
    CMarker* m_squadAgents[SQUAD_MARKER_COUNT] = {};
    CMarker* m_squadPositions[SQUAD_MARKER_COUNT] = {};
    TWorldListeners<IMarkerNotify> m_notifier;
};

}  // namespace MarkerClient

constexpr unsigned PROP_SLOT_MARKER_CLIENT = 50;
using CMarkerContextSlot = TWorldContextSlot<MarkerClient::CContext, PROP_SLOT_MARKER_CLIENT>;

inline MarkerClient::CContext* MarkerClientContext() { return CMarkerContextSlot::Get(); }
void MkrCliContextStartup();

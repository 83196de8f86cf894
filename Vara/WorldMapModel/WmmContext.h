#pragma once
// The world-map model: the one place that knows which items the world map,
// the minimap and the map panels show, one table per item kind. It mirrors
// the game (the controlled character and the characters it owns, the
// characters the server shows for a time, the PvP match's cameras), takes
// pings and stroke points, keeps the controlled character's trail, and tells
// its listeners of every item added and removed.
//
//   WmmContext* model = WorldMapModelGet();
//   model->AddListener(&panel);          // OnModelAdded / OnModelRemoved
//   model->Start();                      // the world was entered
//   model->Advance(seconds);             // once a frame
//   model->Shutdown();                   // the world was left
//
// Timers run on the agent world's clock: key 0 the trail tick (1 s), keys 1
// to 0x100000 ping expiries, 0x100002 and up stroke expiries. Client context
// thread only.

#include <cstdint>

#include "Engine/Agent/AgTimer.h"
#include "Services/TagList/TagList.h"
#include "Vara/WorldMapModel/WmmModel.h"

class IWmmGame;
class WmmAgent;
class WmmCamera;
class WmmHighlight;
class WmmLabel;
struct WmmLabelDesc;
class WmmMarker;
class WmmNavigation;
class IWmmNavigationGraph;
class WmmPing;
class WmmResourceNode;
class WmmResShrine;
class WmmTrackedPlayer;
class WmmStroke;
class WmmWvwObjective;

class IWorldMapModelContextNotify {
public:
    // Before Shutdown destroys the items.
    virtual void OnModelsCleared() {}
    // After the item entered its table.
    virtual void OnModelAdded(WmmModel* model) { (void)model; }
    // After the item left its table, before it is destroyed.
    virtual void OnModelRemoved(WmmModel* model) { (void)model; }

protected:
    ~IWorldMapModelContextNotify() = default;
};

class WmmContext final : private CAgentTimerSet {
public:
    // Live pings and strokes that other players may add: past these the
    // oldest goes.
    static constexpr unsigned PINGS_MAX = 64;
    static constexpr unsigned STROKES_MAX = 64;
    static constexpr uint32_t TIMER_TRAIL = 0;
    static constexpr uint32_t PING_KEY_LAST = 0x100000;
    static constexpr uint32_t TIMER_TRACKED = 0x100001;
    static constexpr uint32_t STROKE_KEY_FIRST = 0x100002;
    static constexpr uint32_t STROKE_SERIAL_MAX = 0xFFFFF;
    static constexpr uint32_t STROKE_LIFE_MS = 3000;
    static constexpr uint32_t TRAIL_TICK_MS = 1000;
    static constexpr unsigned ADVANCE_SLICES = 20;

    explicit WmmContext(IWmmGame* game);
    ~WmmContext() override;
    WmmContext(const WmmContext&) = delete;
    WmmContext& operator=(const WmmContext&) = delete;

    // ---- Life ----
    void Start();
    void Shutdown();
    bool IsActive() const { return (m_flags & FLAG_ACTIVE) != 0; }
    void Advance(float seconds);
    // A map loads: the transient items go.
    void ClearNavigationAndCameras();

    // ---- What the server and the canvas add ----
    // Shows the agent's character for ms milliseconds (nothing for an agent
    // without a character or one shown for good).
    void ShowAgentTemporarily(uint32_t agentId, uint32_t ms);
    void AddPing(Coord2f position, uint32_t coordMode, int32_t floor);
    // value: the point's time value (its age offset).
    void AddStrokePoint(uint8_t strokeId, uint32_t playerId, Coord2f point, int32_t floor, float value);
    WmmStroke* FindStroke(uint8_t strokeId, uint32_t playerId) const;
    // A highlight a marker shows (the marker item owns the pairing).
    WmmHighlight* AddHighlight(uint32_t imageFileId, Coord2f position);
    void RemoveHighlight(WmmHighlight* highlight);
    // Highlights a marker item on the map, or clears its highlight.
    static void HighlightMarker(WmmMarker* marker, bool on);

    // ---- Routes ----
    // A route from the controlled character to the destination (a position
    // of the current map) over the graph (null: the thread's map layout),
    // in the route table until DestroyNavigation or the next map load.
    WmmNavigation* CreateNavigation(const Coord3f& destination, IWmmNavigationGraph* graph = nullptr);
    // Removes and destroys the route; false (logged) for one the model does
    // not hold.
    bool DestroyNavigation(WmmNavigation* route);

    // ---- Items ----
    // Items of the kinds other modules create (markers, labels, routes):
    // the context takes the item and destroys it on removal.
    void AddItem(WmmModel* model) { AddModel(model); }
    void RemoveItem(WmmModel* model) { RemoveModel(model); }
    unsigned GetModelCount() const;
    // All tables in kind order; null at the end.
    WmmModel* EnumModels(unsigned* index) const;
    const TArray<WmmModel*>& GetTable(int32_t type) const { return m_tables[type]; }
    WmmAgent* FindAgentItem(uint32_t agentId) const;
    // The content's label of that kind and name, or null.
    WmmLabel* FindLabel(int32_t type, uint32_t nameTextId) const;
    const TArray<WmmLabel*>& GetLabels() const { return m_labels; }
    WmmWvwObjective* FindWvwObjective(const void* objectiveDef, uint32_t wvwMap) const;
    void RemoveAgentItem(uint32_t agentId);
    uint32_t GetLastPingKey() const { return m_lastPingKey; }
    uint32_t GetNextStrokeSerial() const { return m_nextStrokeSerial; }
    uint32_t GetTrailRingPosition() const { return m_trailRing; }
    // The trail's newest dot, or null.
    WmmModel* GetNewestTrailPoint() const;

    // ---- Listeners ----
    void AddListener(IWorldMapModelContextNotify* listener) { m_listeners.Add(listener); }
    void RemoveListener(IWorldMapModelContextNotify* listener) { m_listeners.Remove(listener); }

    // ---- What the game link forwards ----
    void OnCharacterViewCreated(uint32_t agentId);
    void OnCharacterViewDestroyed(uint32_t agentId);
    void OnControlledCharacterChanged(uint32_t previousAgentId);
    void OnFloorChanged();
    void OnMatchStateChanged(bool state);
    // The match began or stopped being observed: the old camera items go,
    // the match's come while it is.
    void RebuildCameras() { AddCameras(); }
    // The instance changed: the old boundary goes, the new one (three points
    // or more) comes.
    void RebuildInstanceBoundary();

    // A WvW objective changed hands (null: every objective may have).
    void OnWvwOwnerChanged(const void* objectiveDef, uint32_t wvwMap);
    // A claimable changed: every objective's badges are chosen again.
    void OnWvwClaimablesChanged();

    // The labels of the current continent again (nothing while inactive):
    // every label goes, then the content's come anew.
    void RebuildLabels();
    // The sectors discovered changed: labels of sectors no longer
    // discovered go, those of newly discovered sectors of shown maps come.
    void RefreshSectorLabels();
    // The points of interest known changed: labels of points no longer
    // known go, those of newly known points of shown maps come.
    void RefreshPointLabels();

    // The trail tick (the timer calls it; tests may too).
    void TrailTick();

    // ---- Markers, resource nodes, shrines, tracked players ----
    // A marker without definition or of a coordinate type past 1 gets no
    // item, nor one of a world event that is not running; a second add of
    // the same marker is ignored.
    void OnMarkerAdded(const void* marker);
    // A world event came, changed or went: running, its markers get their
    // items; else they lose them.
    void OnEventChanged(uint32_t eventKey);
    void OnMarkerRemoved(const void* marker);
    void OnMarkerFloorChanged(const void* marker, int32_t oldFloor);
    void OnMarkerFlagsChanged(const void* marker);
    void OnMarkerColorChanged(const void* marker, uint32_t color);
    void OnTaskProgressChanged(uint32_t taskId);
    WmmMarker* FindMarker(const void* marker) const;
    bool HasMarker(const void* marker) const { return FindMarker(marker) != nullptr; }
    // Hands the value to every item of the marker (ForwardValue).
    void SetMarkerValue(const void* marker, float value);
    // Appends every marker item whose marker stands for that key.
    void GetMarkersOf(uint32_t key, TArray<WmmMarker*>* out) const;
    // The content's labels, and the marker items, one by one; null at the end.
    WmmLabel* EnumLabels(unsigned* index) const;
    WmmMarker* EnumMarkers(unsigned* index) const;
    void OnResourceNodeAdded(const void* node);
    void OnResourceNodeRemoved(const void* node);
    // The gadget or its loot changed (null: every node, as after a change
    // of the controlled character's core stats).
    void OnResourceNodeChanged(const void* node);
    WmmResourceNode* FindResourceNode(const void* node) const;
    void OnShrineAdded(const void* shrine);
    // Null: every shrine (the controlled character or the map's mode).
    void OnShrineChanged(const void* shrine);
    WmmResShrine* FindShrine(const void* shrine) const;
    void OnTrackedPlayerAdded(const void* player);
    void OnTrackedPlayerRemoved(const void* player);
    WmmTrackedPlayer* FindTrackedPlayer(const void* player) const;
    // The tracked players' poll (the timer calls it once a second).
    void PollTrackedPlayers();
    // Each tracked player's relation again (its flags and icon), as when
    // the squad or the account's flags changed.
    void RefreshTrackedPlayers();

private:
    enum : uint32_t {
        FLAG_AGENT_VIEWS = 0x1,
        FLAG_CHARACTERS = 0x2,
        FLAG_ACTIVE = 0x20,
    };
    void OnTimer(uint32_t key, ICallback* callback) override;
    bool IsShownPermanently(uint32_t agentId);
    void AddModel(WmmModel* model);
    // Takes the item out of its table, tells the listeners, destroys it.
    void RemoveModel(WmmModel* model);
    void RemoveAt(int32_t type, unsigned index);
    void AddAgentIfShown(uint32_t agentId);
    void AddCameras();
    void AddLabels();
    void AddLabel(const WmmLabelDesc& desc);
    void RefreshLabelsOf(int32_t type);
    void AddWvwObjectives();
    void AddGatheringAndMarkers();
    void AdvanceSlice(int32_t type);
    void RemoveOldest(int32_t type);

    IWmmGame* m_game;
    uint32_t m_flags = 0;
    TTagList<IWorldMapModelContextNotify> m_listeners;
    uint32_t m_lastPingKey = 1;
    uint32_t m_sliceCounter = 0;
    uint32_t m_nextStrokeSerial = 0;
    TArray<WmmModel*> m_tables[WORLD_MAP_MODEL_TYPES];
    TArray<WmmLabel*> m_labels;  // the content's, in the label table too
    uint32_t m_trailRing = 0;
    uint64_t m_pingSerial = 0;
};

// What the map rule reads of a map of the continent layout: its map type,
// game mode (the PvP type; 0 is an activity), definition flags, and how it
// stands to the current map.
struct WmmMapFacts {
    uint32_t mapType = 0;
    uint32_t gameMode = 0;
    uint32_t flags = 0;
    bool current = false;
    bool currentFlag0 = false;       // the current map's flag bit 0
    bool sameNameAsCurrent = false;  // the current map's name
};
// Whether the world map shows the map (its labels, sectors and points).
// Auto-redirect and character-creation maps (types 0 and 1) and types the
// game does not know (13, and past 18) are left out, each logged once.
bool WmmMapIsShown(const WmmMapFacts& map);

// The client's model (null before WorldMapModelCreate and after
// WorldMapModelDestroy).
WmmContext* WorldMapModelGet();
// The client's model over the thread's game contexts.
void WorldMapModelCreate();
void WorldMapModelDestroy();

/*
 * Owns the world map's items in one table per model type and keeps them in step with the game.
 * Start fills the tables from IWmmGame and then begins to listen; later callbacks add, update or
 * remove single items, Advance drives them by frame, and timers expire pings and strokes, lay the
 * trail and poll tracked players. Additions and removals pass through AddModel and RemoveAt, which
 * tell the listeners, except for the trail's ring and the bulk clearing in Shutdown and the
 * destructor. The label list is a second view of the label table and owns nothing.
 */
#include "Vara/WorldMapModel/WmmContext.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/WorldMapModel/WmmAgent.h"
#include "Vara/WorldMapModel/WmmBoundary.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmHighlight.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "Vara/WorldMapModel/WmmMarker.h"
#include "Vara/WorldMapModel/WmmResource.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "Vara/WorldMapModel/WmmPing.h"
#include "Vara/WorldMapModel/WmmStroke.h"
#include "Vara/WorldMapModel/WmmWvwObjective.h"

namespace {

// Squared: the trail takes a new dot after 128 units of walking.
constexpr float TRAIL_STEP_SQ = 16384.0f;

}  // namespace

bool WmmMapIsShown(const WmmMapFacts& map) {
    switch (map.mapType) {
        case 2:
            return map.gameMode != 0;
        case 3:
        case 6:
        case 7:
        case 8:
            return false;
        case 4:
            // Without bit 0 of the flags such a map shows only while it is the current one. With
            // the bit, being current does not matter: currentFlag0 and a shared name decide.
            if (!(map.flags & 1))
                return map.current;
            return map.currentFlag0 && map.sameNameAsCurrent;
        case 5:
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
            return true;
        default: {
            // Content the layout should not hold: once per type (all types
            // past 31 share one line).
            static uint32_t s_logged = 0;
            // Types 0 to 30 have a bit each, so type 13 sets 0x2000; 31 and above share the top
            // bit, and the first of them to come silences the rest.
            const uint32_t bit = map.mapType < 31 ? 1u << map.mapType : 1u << 31;
            if (!(s_logged & bit)) {
                s_logged |= bit;
                LogPrintfA(LOG_ERROR, "world map: the continent layout holds a map of type %u: left out",
                           map.mapType);
            }
            return false;
        }
    }
}

WmmContext::WmmContext(IWmmGame* game) : m_game(game) {
    for (TArray<WmmModel*>& table : m_tables)
        table.SetChunk(64);
}

WmmContext::~WmmContext() {
    Shutdown();
    // Items the server or the canvas added while inactive go without notice.
    for (TArray<WmmModel*>& table : m_tables) {
        for (WmmModel* model : table)
            MemDelete(model);
        table.Clear();
    }
    // Pings and strokes can be added, and their timers armed, while the context is inactive.
    // Shutdown returns early in that case, so the timers are dropped here as well.
    Clear();
}

// ---- Life ----

void WmmContext::Start() {
    if (IsActive())
        return;
    // Must be set before the tables are filled: OnMarkerAdded and its siblings for nodes, shrines
    // and tracked players return at once while the context is inactive, and AddGatheringAndMarkers
    // relies on them.
    m_flags |= FLAG_ACTIVE;
    Add(TIMER_TRAIL, TRAIL_TICK_MS, nullptr);
    TArray<uint32_t> agents;
    m_game->GetCharacterViewAgents(&agents);
    for (uint32_t agentId : agents)
        AddAgentIfShown(agentId);
    RebuildInstanceBoundary();
    AddCameras();
    AddLabels();
    AddWvwObjectives();
    AddGatheringAndMarkers();
    Add(TIMER_TRACKED, WmmTrackedPlayer::POLL_MS, nullptr);
    // Listening starts after the first fill, so game callbacks meet complete tables, and the
    // duplicate checks can match what is already there.
    m_game->Listen(this, true);
    m_flags |= FLAG_AGENT_VIEWS | FLAG_CHARACTERS;
}

void WmmContext::Shutdown() {
    if (!IsActive())
        return;
    // Cleared first, so that the handlers guarded by IsActive add nothing while the context is
    // being taken down.
    m_flags &= ~FLAG_ACTIVE;
    m_game->Listen(this, false);
    m_flags &= ~(FLAG_AGENT_VIEWS | FLAG_CHARACTERS);
    // One notice stands for all items. It goes out while they still exist, so listeners can let go
    // of their pointers before the loop below deletes the items.
    m_listeners.Notify(&IWorldMapModelContextNotify::OnModelsCleared);
    for (TArray<WmmModel*>& table : m_tables) {
        for (WmmModel* model : table)
            MemDelete(model);
        table.Clear();
    }
    m_labels.Clear();
    // The ring index must be 0 whenever the trail is not full; a stale one would make the next
    // full trail take the wrong dot for its oldest.
    m_trailRing = 0;
    Clear();
}

void WmmContext::Advance(float seconds) {
    // A marker reset is taken only while active. Markers are dropped from the end, which needs no
    // swapping in RemoveAt, and then read again through OnMarkerAdded with its usual filters.
    if (IsActive() && m_game->TakeMarkerReset()) {
        TArray<WmmModel*>& markers = m_tables[WORLD_MAP_MODEL_TYPE_MARKER];
        while (markers.Count())
            RemoveAt(WORLD_MAP_MODEL_TYPE_MARKER, markers.Count() - 1);
        TArray<const void*> handles;
        m_game->GetMarkers(&handles);
        for (const void* marker : handles)
            OnMarkerAdded(marker);
    }
    static constexpr int32_t EVERY_FRAME[] = {WORLD_MAP_MODEL_TYPE_NAVIGATION, WORLD_MAP_MODEL_TYPE_PING,
                                              WORLD_MAP_MODEL_TYPE_STROKE, WORLD_MAP_MODEL_TYPE_HIGHLIGHT};
    // These items get the frame's time in every call. The count is read anew at each step, so a
    // table that changes size during an item's Advance does not leave the loop with an old limit.
    for (int32_t type : EVERY_FRAME)
        for (unsigned i = 0; i < m_tables[type].Count(); ++i)
            m_tables[type][i]->Advance(seconds);
    static constexpr int32_t SLICED[] = {WORLD_MAP_MODEL_TYPE_MARKER, WORLD_MAP_MODEL_TYPE_RESOURCE_NODE,
                                         WORLD_MAP_MODEL_TYPE_RES_SHRINE, WORLD_MAP_MODEL_TYPE_LABEL};
    for (int32_t type : SLICED)
        AdvanceSlice(type);
    // One counter serves all the sliced tables; each works out its own range from it.
    m_sliceCounter = m_sliceCounter + 1 < ADVANCE_SLICES ? m_sliceCounter + 1 : 0;
}

// Large tables cost a twentieth per frame: each item advances once every
// twenty frames.
void WmmContext::AdvanceSlice(int32_t type) {
    TArray<WmmModel*>& table = m_tables[type];
    const unsigned count = table.Count();
    // The added 1 makes the slices together cover more than the count, so no remainder is left
    // out. With 20 slices and 45 items the size is 3: slices 0 to 14 cover everything, and from
    // slice 15 on first is 45 or more and the loop does not run. An empty table also ends up with
    // no range.
    const unsigned size = count / ADVANCE_SLICES + 1;
    const unsigned first = m_sliceCounter * size;
    const unsigned term = first + size < count ? first + size : count;
    for (unsigned i = first; i < term; ++i)
        table[i]->Advance(0.0f);
}

WmmNavigation* WmmContext::CreateNavigation(const Coord3f& destination, IWmmNavigationGraph* graph) {
    // A null graph selects the shared one. The context owns the returned route: the caller may
    // hold the pointer only until DestroyNavigation, ClearNavigationAndCameras or Shutdown deletes
    // it.
    WmmNavigation* route =
        MemNew<WmmNavigation>(MemCategoryGetWorldMap(), m_game, graph ? graph : WmmNavigationGraphGet(), destination);
    AddModel(route);
    return route;
}

bool WmmContext::DestroyNavigation(WmmNavigation* route) {
    const TArray<WmmModel*>& routes = m_tables[WORLD_MAP_MODEL_TYPE_NAVIGATION];
    // The pointer is only compared, not followed, so a route that has already been deleted ends in
    // the log line and false, provided its address has not been reused by a newer route.
    for (unsigned i = 0; i < routes.Count(); ++i)
        if (routes[i] == route) {
            RemoveAt(WORLD_MAP_MODEL_TYPE_NAVIGATION, i);
            return true;
        }
    LogPrintfA(LOG_ERROR, "world map: no such route to destroy");
    return false;
}

void WmmContext::ClearNavigationAndCameras() {
    TArray<WmmModel*>& navigation = m_tables[WORLD_MAP_MODEL_TYPE_NAVIGATION];
    while (navigation.Count())
        RemoveAt(WORLD_MAP_MODEL_TYPE_NAVIGATION, navigation.Count() - 1);
    TArray<WmmModel*>& cameras = m_tables[WORLD_MAP_MODEL_TYPE_CAMERA];
    while (cameras.Count())
        RemoveAt(WORLD_MAP_MODEL_TYPE_CAMERA, cameras.Count() - 1);
}

void WmmContext::AddCameras() {
    TArray<WmmModel*>& cameras = m_tables[WORLD_MAP_MODEL_TYPE_CAMERA];
    // Old cameras go before the match check, so calling this outside a match view leaves the table
    // empty.
    while (cameras.Count())
        RemoveAt(WORLD_MAP_MODEL_TYPE_CAMERA, cameras.Count() - 1);
    if (!m_game->IsMatchView())
        return;
    TArray<WmmCameraPoint> points;
    m_game->GetCameraPoints(&points);
    for (const WmmCameraPoint& point : points)
        AddModel(MemNew<WmmCamera>(MemCategoryGetWorldMap(), m_game, point));
}

void WmmContext::RebuildInstanceBoundary() {
    TArray<WmmModel*>& boundaries = m_tables[WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY];
    while (boundaries.Count())
        RemoveAt(WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY, boundaries.Count() - 1);
    // The old boundary is gone by now, so fewer than three points leave the map without one. The
    // model copies the points it is given, which lets this array be local.
    TArray<Coord2f> points;
    m_game->GetInstanceBoundary(&points);
    if (points.Count() >= 3)
        AddModel(MemNew<WmmInstanceBoundary>(MemCategoryGetWorldMap(), points.Data(), points.Count()));
}

void WmmContext::OnMatchStateChanged(bool state) {
    for (WmmModel* camera : m_tables[WORLD_MAP_MODEL_TYPE_CAMERA])
        static_cast<WmmCamera*>(camera)->OnMatchStateChanged(state);
}

// ---- Tables ----

void WmmContext::AddModel(WmmModel* model) {
    // The model's own type picks the table. The casts throughout this class rest on that: whatever
    // sits in a type's table has that type's class. The model is in its table before the listeners
    // hear of it, and from here on the context owns it.
    m_tables[model->GetModelType()].Add(model);
    m_listeners.Notify(&IWorldMapModelContextNotify::OnModelAdded, model);
}

// Removes in constant time by moving the last item into the gap: taking index 1 from A, B, C
// leaves A, C. Table order is therefore not kept, and a loop that removes while walking must run
// backwards, where the item moved in has already been visited.
void WmmContext::RemoveAt(int32_t type, unsigned index) {
    TArray<WmmModel*>& table = m_tables[type];
    WmmModel* model = table[index];
    const unsigned last = table.Count() - 1;
    if (index != last)
        table[index] = table[last];
    table.SetCount(last);
    // The label list holds the same pointers without owning them, so the entry must go before the
    // model is deleted, or FindLabel would follow a dead pointer.
    if (type == WORLD_MAP_MODEL_TYPE_LABEL)
        for (unsigned i = 0; i < m_labels.Count(); ++i)
            if (m_labels[i] == model) {
                m_labels.RemoveAt(i);
                break;
            }
    // Listeners are told after the model has left the table but before it is deleted: they can
    // still read it, yet no longer find it by enumeration.
    m_listeners.Notify(&IWorldMapModelContextNotify::OnModelRemoved, model);
    MemDelete(model);
}

void WmmContext::RemoveModel(WmmModel* model) {
    // The model is asked for its type, so the pointer must be live. One that is not in its table
    // is left alone.
    const TArray<WmmModel*>& table = m_tables[model->GetModelType()];
    for (unsigned i = 0; i < table.Count(); ++i)
        if (table[i] == model) {
            RemoveAt(model->GetModelType(), i);
            return;
        }
}

unsigned WmmContext::GetModelCount() const {
    unsigned count = 0;
    for (const TArray<WmmModel*>& table : m_tables)
        count += table.Count();
    return count;
}

WmmModel* WmmContext::EnumModels(unsigned* index) const {
    // The index runs through all tables as if they were joined. With sizes 3, 0 and 2, index 3
    // becomes 0 after the first table, stays 0 past the empty one and yields the first item of the
    // third. Start at 0 and call until null; removing items in between shifts the positions.
    unsigned at = *index;
    for (const TArray<WmmModel*>& table : m_tables) {
        if (at < table.Count()) {
            ++*index;
            return table[at];
        }
        at -= table.Count();
    }
    return nullptr;
}

// ---- Agents ----

// Shown for good: the controlled character, the characters it owns and, on
// WvW maps, player characters of attitude 0.
bool WmmContext::IsShownPermanently(uint32_t agentId) {
    WmmCharacterInfo info{};
    if (!agentId || !m_game->FindCharacter(agentId, &info))
        return false;
    // With no controlled character the id is 0, as is the owner of a character without one.
    // Testing ownerAgentId for non-zero keeps these two zeros from matching.
    const uint32_t controlled = m_game->GetControlledAgentId();
    if (agentId == controlled || (info.ownerAgentId && info.ownerAgentId == controlled))
        return true;
    return m_game->IsWvwMap() && info.player && info.attitude == 0;
}

void WmmContext::AddAgentIfShown(uint32_t agentId) {
    // The item check makes repeated calls harmless: Start, a new character view and a change of
    // control can all name the same agent.
    if (FindAgentItem(agentId) || !IsShownPermanently(agentId))
        return;
    AddModel(MemNew<WmmAgent>(MemCategoryGetWorldMap(), this, m_game, agentId));
}

WmmAgent* WmmContext::FindAgentItem(uint32_t agentId) const {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_AGENT])
        if (static_cast<WmmAgent*>(model)->GetAgentId() == agentId)
            return static_cast<WmmAgent*>(model);
    return nullptr;
}

void WmmContext::RemoveAgentItem(uint32_t agentId) {
    if (WmmAgent* item = FindAgentItem(agentId))
        RemoveModel(item);
}

void WmmContext::ShowAgentTemporarily(uint32_t agentId, uint32_t ms) {
    WmmCharacterInfo info{};
    // Permanently shown agents are turned away, so no expiry is armed on their items here. A
    // repeated call for another agent finds its item and arms the expiry again instead of adding a
    // second one.
    if (!agentId || !m_game->FindCharacter(agentId, &info) || IsShownPermanently(agentId))
        return;
    WmmAgent* item = FindAgentItem(agentId);
    if (!item) {
        item = MemNew<WmmAgent>(MemCategoryGetWorldMap(), this, m_game, agentId);
        AddModel(item);
    }
    item->ArmExpiry(ms);
}

void WmmContext::OnCharacterViewCreated(uint32_t agentId) { AddAgentIfShown(agentId); }

void WmmContext::OnCharacterViewDestroyed(uint32_t agentId) { RemoveAgentItem(agentId); }

void WmmContext::OnControlledCharacterChanged(uint32_t previousAgentId) {
    // The game must already report the new character when this is called, since the old id is
    // compared with what it returns now. An id of 0 on either side is harmless: no item is found
    // for it and AddAgentIfShown refuses it.
    const uint32_t controlled = m_game->GetControlledAgentId();
    if (previousAgentId == controlled)
        return;
    RemoveAgentItem(previousAgentId);
    // The new one may be shown already as a temporary or owned item: it
    // becomes the controlled character's arrow.
    RemoveAgentItem(controlled);
    AddAgentIfShown(controlled);
    // Routes follow the new character (or wait for one).
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_NAVIGATION]) {
        WmmNavigation* route = static_cast<WmmNavigation*>(model);
        if (controlled)
            route->OnControlledCharacterChanged();
        else
            route->OnControlledCharacterGone();
    }
    for (WmmLabel* label : m_labels)
        if (label->GetLabelType() == WORLD_MAP_LABEL_TYPE_MAP)
            label->RefreshLevelColor();
}

// One label per kind and name; a name written on several floors shows on
// each of them.
void WmmContext::AddLabels() {
    TArray<WmmLabelDesc> descs;
    m_game->GetLabels(&descs);
    for (const WmmLabelDesc& desc : descs)
        AddLabel(desc);
}

void WmmContext::AddLabel(const WmmLabelDesc& desc) {
    if (desc.type < 0 || desc.type >= WORLD_MAP_LABEL_TYPES)
        return;
    // Kind and name text together identify a label. A second description with the same pair adds
    // its floor to the existing label, and its coordinates are not used.
    if (WmmLabel* same = FindLabel(desc.type, desc.nameTextId)) {
        same->AddFloor(desc.floor);
        return;
    }
    WmmLabel* label = MemNew<WmmLabel>(MemCategoryGetWorldMap(), m_game, desc);
    // A point of interest or a sector the layout places takes its place at once.
    if ((desc.type == WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST || desc.type == WORLD_MAP_LABEL_TYPE_SECTOR) &&
        !label->IsPositionSet() && !(desc.x == 0xFFFFFFFFu && desc.y == 0xFFFFFFFFu))
        label->SetPosition({static_cast<float>(desc.x), static_cast<float>(desc.y)});
    // Entered in the label list before AddModel, so that a listener reacting to the new model can
    // already find it through FindLabel or EnumLabels.
    m_labels.Add(label);
    AddModel(label);
}

void WmmContext::RebuildLabels() {
    if (!IsActive())
        return;
    TArray<WmmModel*>& table = m_tables[WORLD_MAP_MODEL_TYPE_LABEL];
    // Backwards, because each removal also shrinks the table. RemoveAt empties the label list
    // along with it, so AddLabels finds no old label to merge into.
    for (unsigned i = table.Count(); i-- > 0;)
        RemoveAt(WORLD_MAP_MODEL_TYPE_LABEL, i);
    AddLabels();
}

void WmmContext::RefreshSectorLabels() { RefreshLabelsOf(WORLD_MAP_LABEL_TYPE_SECTOR); }

void WmmContext::RefreshPointLabels() { RefreshLabelsOf(WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST); }

// The content's labels of one kind again: those it no longer names go, the
// new ones come; the others keep their items.
void WmmContext::RefreshLabelsOf(int32_t type) {
    if (!IsActive())
        return;
    TArray<WmmLabelDesc> descs;
    m_game->GetLabels(&descs);
    const auto named = [&descs, type](uint32_t nameTextId) {
        for (const WmmLabelDesc& desc : descs)
            if (desc.type == type && desc.nameTextId == nameTextId)
                return true;
        return false;
    };
    // RemoveModel also takes the entry out of this list; going down from the end, the entries that
    // shift have been checked already.
    for (unsigned i = m_labels.Count(); i-- > 0;)
        if (m_labels[i]->GetLabelType() == type && !named(m_labels[i]->GetNameTextId()))
            RemoveModel(m_labels[i]);
    // Labels that stayed pass through AddLabel too, which finds them and only adds the floor.
    for (const WmmLabelDesc& desc : descs)
        if (desc.type == type)
            AddLabel(desc);
}

void WmmContext::AddWvwObjectives() {
    if (!m_game->IsWvwMap())
        return;
    TArray<WmmWvwObjectiveRef> objectives;
    m_game->GetWvwObjectives(&objectives);
    // An objective is identified by its definition and its WvW map together, so one definition can
    // have an item on several maps. Entries without a definition are skipped.
    for (const WmmWvwObjectiveRef& objective : objectives)
        if (objective.objectiveDef && !FindWvwObjective(objective.objectiveDef, objective.wvwMap))
            AddModel(MemNew<WmmWvwObjective>(MemCategoryGetWorldMap(), m_game, objective));
}

WmmWvwObjective* WmmContext::FindWvwObjective(const void* objectiveDef, uint32_t wvwMap) const {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE]) {
        WmmWvwObjective* objective = static_cast<WmmWvwObjective*>(model);
        if (objective->GetObjective().objectiveDef == objectiveDef && objective->GetObjective().wvwMap == wvwMap)
            return objective;
    }
    return nullptr;
}

void WmmContext::OnWvwOwnerChanged(const void* objectiveDef, uint32_t wvwMap) {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE]) {
        WmmWvwObjective* objective = static_cast<WmmWvwObjective*>(model);
        // A null definition addresses all objectives, and the map id is then ignored.
        if (!objectiveDef ||
            (objective->GetObjective().objectiveDef == objectiveDef && objective->GetObjective().wvwMap == wvwMap))
            objective->OnOwnerChanged();
    }
}

void WmmContext::OnWvwClaimablesChanged() {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_WVW_OBJECTIVE]) {
        static_cast<WmmWvwObjective*>(model)->OnClaimableChanged();
        static_cast<WmmWvwObjective*>(model)->OnClaimChanged();
    }
}

WmmLabel* WmmContext::FindLabel(int32_t type, uint32_t nameTextId) const {
    for (WmmLabel* label : m_labels)
        if (label->GetLabelType() == type && label->GetNameTextId() == nameTextId)
            return label;
    return nullptr;
}

void WmmContext::OnFloorChanged() {
    // All agent items are told; the context does not pick out the controlled character's.
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_AGENT])
        static_cast<WmmAgent*>(model)->OnFloorChanged();
}

// ---- Pings and strokes ----

void WmmContext::AddPing(Coord2f position, uint32_t coordMode, int32_t floor) {
    // The mode arrives as a plain number and is checked against the range before the cast further
    // down. Non-finite positions are dropped here, before they can cost another ping its place.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || coordMode >= WORLD_MAP_COORD_COUNT)
        return;
    TArray<WmmModel*>& pings = m_tables[WORLD_MAP_MODEL_TYPE_PING];
    if (pings.Count() >= PINGS_MAX)
        RemoveOldest(WORLD_MAP_MODEL_TYPE_PING);
    // Keys run from 1 to PING_KEY_LAST and then start again at 1; 0 is not handed out.
    const uint32_t key = m_lastPingKey + 1 > PING_KEY_LAST ? 1 : m_lastPingKey + 1;
    m_lastPingKey = key;
    // A key still armed belongs to a live ping: that one goes first, so that
    // its timer is never taken over.
    if (Contains(key))
        for (unsigned i = 0; i < pings.Count(); ++i)
            if (static_cast<WmmPing*>(pings[i])->GetTimerKey() == key) {
                Remove(key);
                RemoveAt(WORLD_MAP_MODEL_TYPE_PING, i);
                break;
            }
    // The serial grows with each ping and is shared with the strokes' points. RemoveOldest orders
    // pings by it because keys wrap around and table order changes with removals.
    AddModel(MemNew<WmmPing>(MemCategoryGetWorldMap(), position, static_cast<WmmCoordMode>(coordMode), floor, key,
                             m_pingSerial++));
    Add(key, WMM_PING_LIFE_MS, nullptr);
}

WmmStroke* WmmContext::FindStroke(uint8_t strokeId, uint32_t playerId) const {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_STROKE]) {
        WmmStroke* stroke = static_cast<WmmStroke*>(model);
        // Stroke ids are matched together with the player, so two players using the same id draw
        // separate strokes.
        if (stroke->GetStrokeId() == strokeId && stroke->GetPlayerId() == playerId)
            return stroke;
    }
    return nullptr;
}

void WmmContext::AddStrokePoint(uint8_t strokeId, uint32_t playerId, Coord2f point, int32_t floor, float value) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    // The first point of an unknown id and player pair creates the stroke and fixes its floor; the
    // floor given with later points is not used.
    WmmStroke* stroke = FindStroke(strokeId, playerId);
    if (!stroke) {
        if (m_tables[WORLD_MAP_MODEL_TYPE_STROKE].Count() >= STROKES_MAX)
            RemoveOldest(WORLD_MAP_MODEL_TYPE_STROKE);
        const uint32_t serial = m_nextStrokeSerial;
        // Serials wrap to 0 past STROKE_SERIAL_MAX, which keeps the timer keys built from them
        // within a fixed range after STROKE_KEY_FIRST.
        m_nextStrokeSerial = serial + 1 > STROKE_SERIAL_MAX ? 0 : serial + 1;
        stroke = MemNew<WmmStroke>(MemCategoryGetWorldMap(), strokeId, playerId, serial, floor);
        AddModel(stroke);
    }
    stroke->AddPoint(point, value);
    // Each point renews both the stroke's age and its timer, so a stroke still being drawn lives
    // STROKE_LIFE_MS past its latest point and is a late choice for RemoveOldest.
    stroke->SetLastPointSerial(m_pingSerial++);
    Add(STROKE_KEY_FIRST + stroke->GetSerial(), STROKE_LIFE_MS, nullptr);
}

// Other players' pings and strokes arrive without bound: past the cap the
// ping made first, or the stroke whose last point is the oldest, goes.
void WmmContext::RemoveOldest(int32_t type) {
    const TArray<WmmModel*>& table = m_tables[type];
    const auto age = [type](const WmmModel* model) {
        return type == WORLD_MAP_MODEL_TYPE_PING ? static_cast<const WmmPing*>(model)->GetSerial()
                                                 : static_cast<const WmmStroke*>(model)->GetLastPointSerial();
    };
    // The table must not be empty, since item 0 is the starting candidate. Both callers ensure
    // this by calling only once the cap is reached.
    unsigned oldest = 0;
    for (unsigned i = 1; i < table.Count(); ++i)
        if (age(table[i]) < age(table[oldest]))
            oldest = i;
    const WmmModel* model = table[oldest];
    // The timer is removed while the model can still tell its key. Left armed, it could fire later
    // for a newer item that was given the same key.
    Remove(type == WORLD_MAP_MODEL_TYPE_PING ? static_cast<const WmmPing*>(model)->GetTimerKey()
                                             : STROKE_KEY_FIRST + static_cast<const WmmStroke*>(model)->GetSerial());
    RemoveAt(type, oldest);
}

// ---- Highlights ----

WmmHighlight* WmmContext::AddHighlight(uint32_t imageFileId, Coord2f position) {
    // The context keeps ownership; the pointer is handed out so that the caller can pass it to
    // RemoveHighlight, which needs it to be live or null.
    WmmHighlight* highlight = MemNew<WmmHighlight>(MemCategoryGetWorldMap(), imageFileId, position);
    AddModel(highlight);
    return highlight;
}

void WmmContext::RemoveHighlight(WmmHighlight* highlight) {
    if (highlight)
        RemoveModel(highlight);
}

// ---- Trail ----

WmmModel* WmmContext::GetNewestTrailPoint() const {
    const TArray<WmmModel*>& trail = m_tables[WORLD_MAP_MODEL_TYPE_TRAIL];
    if (!trail.Count())
        return nullptr;
    // Once full, the table is a ring and m_trailRing is its oldest slot, so the newest dot sits
    // just before it: ring 3 gives slot 2, ring 0 wraps to the last slot. While the trail is still
    // filling, the newest is simply the last entry.
    if (trail.Count() == WMM_TRAIL_POINTS)
        return trail[m_trailRing ? m_trailRing - 1 : WMM_TRAIL_POINTS - 1];
    return trail.Top();
}

void WmmContext::TrailTick() {
    const uint32_t controlled = m_game->GetControlledAgentId();
    Coord3f position;
    if (!controlled || !m_game->GetAgentPosition(controlled, &position))
        return;
    // Distance is measured on the ground plane from the newest dot; height does not count. A move
    // of (90, 90) gives 16200 and adds nothing, (100, 80) gives 16400 and adds a dot. The first
    // dot has nothing to be measured against and is laid at once.
    if (const WmmModel* newest = GetNewestTrailPoint()) {
        const Coord2f last = newest->GetPosition();
        const float dx = position.x - last.x, dy = position.y - last.y;
        if (dx * dx + dy * dy < TRAIL_STEP_SQ)
            return;
    }
    const int32_t floor = m_game->GetZoneFloor(m_game->GetZoneKey(position), position);
    TArray<WmmModel*>& trail = m_tables[WORLD_MAP_MODEL_TYPE_TRAIL];
    // The existing dots age before the new one is made, so a dot's age counts the dots laid after
    // it. Standing still ages nothing.
    for (WmmModel* dot : trail)
        static_cast<WmmTrail*>(dot)->AgeOneStep();
    WmmTrail* dot = MemNew<WmmTrail>(MemCategoryGetWorldMap(), Coord2f{position.x, position.y}, floor);
    // A full trail overwrites its oldest slot in place, which is why this bypasses AddModel and
    // RemoveAt: moving the last dot into the gap would break the ring's order. As in RemoveAt, the
    // old dot leaves the table first, then the listeners hear of it, then it is deleted.
    if (trail.Count() == WMM_TRAIL_POINTS) {
        WmmModel* oldest = trail[m_trailRing];
        trail[m_trailRing] = dot;
        m_listeners.Notify(&IWorldMapModelContextNotify::OnModelRemoved, oldest);
        MemDelete(oldest);
        m_trailRing = m_trailRing + 1 < WMM_TRAIL_POINTS ? m_trailRing + 1 : 0;
    } else {
        trail.Add(dot);
    }
    m_listeners.Notify(&IWorldMapModelContextNotify::OnModelAdded, static_cast<WmmModel*>(dot));
}

// ---- Timers ----

void WmmContext::OnTimer(uint32_t key, ICallback*) {
    // The key alone tells what fired. The two periodic timers are tested first, so the range
    // checks below need not exclude them; they run once per Add and are armed again here before
    // their work is done.
    if (key == TIMER_TRAIL) {
        Add(TIMER_TRAIL, TRAIL_TICK_MS, nullptr);
        TrailTick();
        return;
    }
    if (key == TIMER_TRACKED) {
        Add(TIMER_TRACKED, WmmTrackedPlayer::POLL_MS, nullptr);
        PollTrackedPlayers();
        return;
    }
    // Keys up to PING_KEY_LAST belong to pings, the remaining ones to strokes. A key without an
    // item is ignored.
    if (key <= PING_KEY_LAST) {
        const TArray<WmmModel*>& pings = m_tables[WORLD_MAP_MODEL_TYPE_PING];
        for (unsigned i = 0; i < pings.Count(); ++i)
            if (static_cast<WmmPing*>(pings[i])->GetTimerKey() == key) {
                RemoveAt(WORLD_MAP_MODEL_TYPE_PING, i);
                return;
            }
        return;
    }
    const TArray<WmmModel*>& strokes = m_tables[WORLD_MAP_MODEL_TYPE_STROKE];
    for (unsigned i = 0; i < strokes.Count(); ++i)
        if (STROKE_KEY_FIRST + static_cast<WmmStroke*>(strokes[i])->GetSerial() == key) {
            RemoveAt(WORLD_MAP_MODEL_TYPE_STROKE, i);
            return;
        }
}

// ---- Markers, resource nodes, shrines, tracked players ----

void WmmContext::AddGatheringAndMarkers() {
    TArray<const void*> handles;
    m_game->GetMarkers(&handles);
    // The first fill uses the same handlers as later game events, so both share the filters and
    // the duplicate checks.
    for (const void* marker : handles)
        OnMarkerAdded(marker);
    // The one list serves all four kinds and is cleared in between, so that no handle of one kind
    // reaches the handler of another.
    handles.Clear();
    m_game->GetResourceNodes(&handles);
    for (const void* node : handles)
        OnResourceNodeAdded(node);
    handles.Clear();
    m_game->GetShrines(&handles);
    for (const void* shrine : handles)
        OnShrineAdded(shrine);
    handles.Clear();
    m_game->GetTrackedPlayers(&handles);
    for (const void* player : handles)
        OnTrackedPlayerAdded(player);
}

void WmmContext::HighlightMarker(WmmMarker* marker, bool on) {
    if (marker)
        marker->SetStateBit(WMM_MARKER_STATE_HIGHLIGHT, on);
}

WmmMarker* WmmContext::FindMarker(const void* marker) const {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_MARKER])
        if (static_cast<WmmMarker*>(model)->GetMarker() == marker)
            return static_cast<WmmMarker*>(model);
    return nullptr;
}

void WmmContext::SetMarkerValue(const void* marker, float value) {
    ASSERTMSG(marker, "marker");
    // Repeats the assertion's condition so that a run that continues past it still leaves here on
    // null.
    if (!marker)
        return;
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_MARKER])
        if (static_cast<WmmMarker*>(model)->GetMarker() == marker)
            static_cast<WmmMarker*>(model)->ForwardValue(value);
}

void WmmContext::GetMarkersOf(uint32_t key, TArray<WmmMarker*>* out) const {
    ASSERTMSG(out, "outMarkers");
    if (!out)
        return;
    // Matches are appended to whatever the array already holds. The pointers stay owned by the
    // context.
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_MARKER])
        if (static_cast<WmmMarker*>(model)->GetInfo().key == key)
            out->Add(static_cast<WmmMarker*>(model));
}

WmmLabel* WmmContext::EnumLabels(unsigned* index) const {
    // The index moves on only when a label is returned, so it stops at the end and later calls
    // keep returning null until labels are added.
    return *index < m_labels.Count() ? m_labels[(*index)++] : nullptr;
}

WmmMarker* WmmContext::EnumMarkers(unsigned* index) const {
    const TArray<WmmModel*>& markers = m_tables[WORLD_MAP_MODEL_TYPE_MARKER];
    return *index < markers.Count() ? static_cast<WmmMarker*>(markers[(*index)++]) : nullptr;
}

void WmmContext::OnMarkerAdded(const void* marker) {
    WmmMarkerInfo info;
    if (!IsActive() || !marker || FindMarker(marker) || !m_game->GetMarker(marker, &info) || !info.hasDef)
        return;
    // A marker tied to an inactive event gets no item now; OnEventChanged brings it back through
    // this method once the event is active.
    if (info.eventKey && !m_game->IsEventActive(info.eventKey))
        return;
    if (info.coordType > WORLD_MAP_COORD_MAP) {
        LogPrintfA(LOG_ERROR, "world map: a marker of coordinate type %u: no item", info.coordType);
        return;
    }
    // A marker with a task must become a task region: OnTaskProgressChanged casts to that class on
    // the strength of the task id alone.
    if (info.taskId)
        AddModel(MemNew<WmmMarkerTaskRegion>(MemCategoryGetWorldMap(), m_game, marker, info));
    else
        AddModel(MemNew<WmmMarker>(MemCategoryGetWorldMap(), m_game, marker, info));
}

void WmmContext::OnEventChanged(uint32_t eventKey) {
    if (!IsActive() || !eventKey)
        return;
    if (m_game->IsEventActive(eventKey)) {
        // The game's markers are gone through again and those of this event offered to
        // OnMarkerAdded, which skips the ones that already have an item.
        TArray<const void*> handles;
        m_game->GetMarkers(&handles);
        WmmMarkerInfo info;
        for (const void* marker : handles)
            if (m_game->GetMarker(marker, &info) && info.eventKey == eventKey)
                OnMarkerAdded(marker);
        return;
    }
    TArray<WmmModel*>& markers = m_tables[WORLD_MAP_MODEL_TYPE_MARKER];
    // Backwards, since RemoveAt fills the gap with the last item, which has already been checked.
    for (unsigned i = markers.Count(); i-- > 0;)
        if (static_cast<WmmMarker*>(markers[i])->GetInfo().eventKey == eventKey)
            RemoveAt(WORLD_MAP_MODEL_TYPE_MARKER, i);
}

void WmmContext::OnMarkerRemoved(const void* marker) {
    if (WmmMarker* item = FindMarker(marker))
        RemoveModel(item);
}

void WmmContext::OnMarkerFloorChanged(const void* marker, int32_t oldFloor) {
    if (WmmMarker* item = FindMarker(marker))
        item->OnFloorChanged(oldFloor);
}

void WmmContext::OnMarkerFlagsChanged(const void* marker) {
    if (WmmMarker* item = FindMarker(marker))
        item->OnFlagsChanged();
}

void WmmContext::OnMarkerColorChanged(const void* marker, uint32_t color) {
    if (WmmMarker* item = FindMarker(marker))
        item->OnColorChanged(color);
}

void WmmContext::OnTaskProgressChanged(uint32_t taskId) {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_MARKER]) {
        WmmMarker* marker = static_cast<WmmMarker*>(model);
        // The test for non-zero keeps a task id of 0 from matching plain markers, which are not
        // task regions and must not be cast to one.
        if (marker->GetInfo().taskId && marker->GetInfo().taskId == taskId)
            static_cast<WmmMarkerTaskRegion*>(marker)->OnProgressChanged();
    }
}

WmmResourceNode* WmmContext::FindResourceNode(const void* node) const {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_RESOURCE_NODE])
        if (static_cast<WmmResourceNode*>(model)->GetNode() == node)
            return static_cast<WmmResourceNode*>(model);
    return nullptr;
}

// A node of a gather type past the table without an icon file of its own
// gets no item.
void WmmContext::OnResourceNodeAdded(const void* node) {
    WmmResourceNodeInfo info;
    if (!IsActive() || !node || FindResourceNode(node) || !m_game->GetResourceNode(node, &info))
        return;
    if (info.gatherType >= WmmResourceNode::GATHERING_TYPES && !info.markerFileId) {
        LogPrintfA(LOG_ERROR, "world map: a resource node of gather type %u without icon: no item", info.gatherType);
        return;
    }
    AddModel(MemNew<WmmResourceNode>(MemCategoryGetWorldMap(), m_game, node, info));
}

void WmmContext::OnResourceNodeRemoved(const void* node) {
    if (WmmResourceNode* item = FindResourceNode(node))
        RemoveModel(item);
}

void WmmContext::OnResourceNodeChanged(const void* node) {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_RESOURCE_NODE]) {
        WmmResourceNode* item = static_cast<WmmResourceNode*>(model);
        // A null node addresses all resource nodes; OnShrineChanged treats a null shrine the same
        // way.
        if (!node || item->GetNode() == node)
            item->UpdateActive();
    }
}

WmmResShrine* WmmContext::FindShrine(const void* shrine) const {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_RES_SHRINE])
        if (static_cast<WmmResShrine*>(model)->GetShrine() == shrine)
            return static_cast<WmmResShrine*>(model);
    return nullptr;
}

void WmmContext::OnShrineAdded(const void* shrine) {
    WmmShrineInfo info;
    // The info is fetched only to see that the game knows the shrine; the item is built from the
    // handle alone.
    if (!IsActive() || !shrine || FindShrine(shrine) || !m_game->GetShrine(shrine, &info))
        return;
    AddModel(MemNew<WmmResShrine>(MemCategoryGetWorldMap(), m_game, shrine));
}

void WmmContext::OnShrineChanged(const void* shrine) {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_RES_SHRINE]) {
        WmmResShrine* item = static_cast<WmmResShrine*>(model);
        if (!shrine || item->GetShrine() == shrine)
            item->Update();
    }
}

WmmTrackedPlayer* WmmContext::FindTrackedPlayer(const void* player) const {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER])
        if (static_cast<WmmTrackedPlayer*>(model)->GetPlayer() == player)
            return static_cast<WmmTrackedPlayer*>(model);
    return nullptr;
}

void WmmContext::OnTrackedPlayerAdded(const void* player) {
    WmmTrackedPlayerInfo info;
    if (!IsActive() || !player || FindTrackedPlayer(player) || !m_game->GetTrackedPlayer(player, &info))
        return;
    WmmTrackedPlayer* item = MemNew<WmmTrackedPlayer>(MemCategoryGetWorldMap(), m_game, player);
    AddModel(item);
    // Placed at once rather than at the next tick of the tracking timer. Listeners hear of the
    // item first and see it before this first update.
    item->UpdatePosition();
}

void WmmContext::OnTrackedPlayerRemoved(const void* player) {
    if (WmmTrackedPlayer* item = FindTrackedPlayer(player))
        RemoveModel(item);
}

void WmmContext::PollTrackedPlayers() {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER])
        static_cast<WmmTrackedPlayer*>(model)->UpdatePosition();
}

void WmmContext::RefreshTrackedPlayers() {
    for (WmmModel* model : m_tables[WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER])
        static_cast<WmmTrackedPlayer*>(model)->Refresh();
}

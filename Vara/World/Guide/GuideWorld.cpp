// The content guide's view of the world contexts.

#include "Vara/World/Guide/GuideWorld.h"

#include <cstring>

#include "Engine/Agent/AgChar.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/World/Sector/SctCliContext.h"

namespace ContentGuideWorld {

namespace {

namespace MS = MapLayoutSchema;
using CharClient::GuidePoint;
using CharClient::ProgressContentSlot;

constexpr uint32_t MAP_TYPE_INSTANCE = 4;
constexpr uint32_t MAP_TYPE_OPEN_WORLD = 5;
constexpr uint32_t OBJECT_TYPE_MAP = 3;
constexpr uint32_t OBJECT_TYPE_POI = 5;

GuidePoint ToGuide(const MarkerClient::MarkerPoint& point) { return {point.x, point.y, point.z, point.section}; }
MarkerClient::MarkerPoint ToMarker(const GuidePoint& point) {
    MarkerClient::MarkerPoint out;
    out.x = point.x, out.y = point.y, out.z = point.z, out.section = point.section;
    return out;
}

// A layout entry's two floats of map coordinates.
GuidePoint ReadPosition(const uint8_t* field) {
    // The two floats are copied out of the entry's raw bytes, so the field needs no float
    // alignment. The entry gives no height or section, so both are 0.
    float xy[2];
    std::memcpy(xy, field, sizeof xy);
    return {xy[0], xy[1], 0, 0};
}

const void* EntrySlot(const uint8_t* entry, uint32_t offset) {
    // A content reference inside an entry is a 32-bit slot; zero stands for no reference and gives
    // null without asking the arena.
    uint32_t slot = 0;
    std::memcpy(&slot, entry + offset, sizeof slot);
    return slot ? ContentArenaRange(slot, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
}

const void* LayoutMapDef(const void* layoutMap) {
    return CharClient::ProgressContentSlot(layoutMap, MS::MAP_DEF, MS::MAP_DEF_BYTES);
}

const void* CurrentContinent() {
    const MissionClient::CContext* mission = MissionClientContext();
    return mission ? MapLayoutGetContinentOfMap(mission->GetMapId()) : nullptr;
}

// The current continent's layout maps with their map definitions, in
// layout order.
template <class F>
void ForEachLayoutMap(F f) {
    // Without a mission context or a continent the callback does not run, so the lists built
    // through here stay empty. The map definition is handed over as it was read, and the callbacks
    // take its id through ProgressContentId.
    if (const void* continent = CurrentContinent())
        MapLayoutClient::MapLayoutForEachMap(continent, [&](const void* layoutMap) {
            f(layoutMap, LayoutMapDef(layoutMap));
        });
}

// A missing definition or sector context counts as not known, so callers can pass the result of
// EntrySlot unchecked.
bool SectorKnown(const void* sectorDef) {
    const SectorClient::CContext* sectors = SectorClientContext();
    return sectorDef && sectors && sectors->IsRevealed(SectorClient::SctCliGetDataId(sectorDef));
}

// A shrine the player can travel to.
bool IsWaypoint(const PointOfInterestClient::CContext& pois, const PointOfInterestClient::CPointOfInterest& poi) {
    // Both tests are needed: the first is the shrine's own state, the second is whether the point
    // of interest is unlocked. The shrine is used without a null check, so pass points taken from
    // the context's registered list.
    return poi.GetResShrine()->IsUsable() && pois.IsUnlocked(poi.GetDataId());
}

// The guide the world's changes are for: the controlled player's.
CharClient::CContentDirectionMgr* ControlledGuide() {
    // The player is looked up again for each notification rather than kept, so a change of
    // controlled player needs no bookkeeping here. With no context or no player the result is null
    // and the callers drop the change.
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return player ? &player->GetContentDirectionMgr() : nullptr;
}

void PoiChanged(uint32_t poiId) {
    // An id of 0 names no point of interest, so it is dropped before the player is even looked up.
    if (CharClient::CContentDirectionMgr* guide = poiId ? ControlledGuide() : nullptr)
        guide->OnPointOfInterestChanged(poiId);
}

void SectorChanged(const void* sectorDef) {
    // The listeners may be told of a null definition; it becomes id 0 here, and the guide is not
    // called.
    const uint32_t id = sectorDef ? SectorClient::SctCliGetDataId(sectorDef) : 0;
    if (CharClient::CContentDirectionMgr* guide = id ? ControlledGuide() : nullptr)
        guide->OnSectorChanged(id);
}

void EventChanged(uint32_t key) {
    if (CharClient::CContentDirectionMgr* guide = ControlledGuide())
        guide->OnEventChanged(key);
}

}  // namespace

void CWorld::CPoiListener::OnResShrineActiveChanged(const PointOfInterestClient::CPointOfInterest* poi) {
    if (poi)
        PoiChanged(poi->GetDataId());
}

void CWorld::CPoiListener::OnPointOfInterestUnlocked(const void* poiDef, uint8_t) {
    if (poiDef)
        PoiChanged(PointOfInterestClient::PoiDefGetDataId(poiDef));
}

// Entering a sector and learning of it both change what the guide knows
// of it.
void CWorld::CSectorListener::OnCurrentSectorChanged(const void* sectorDef) { SectorChanged(sectorDef); }

// The flag is ignored, so the guide hears of the sector whichever value it has.
void CWorld::CSectorListener::OnSectorRevealed(const void* sectorDef, bool) { SectorChanged(sectorDef); }

void CWorld::CEventListener::OnEventAdded(uint32_t key) { EventChanged(key); }

void CWorld::CEventListener::OnEventChanged(uint32_t key) { EventChanged(key); }

void CWorld::CEventListener::OnEventShortText(uint32_t key) { EventChanged(key); }

void CWorld::Listen() const {
    // Join returns at once while the thread's context is the one already joined, and otherwise
    // leaves the old one before adding itself to the new. That makes Listen cheap enough to repeat
    // on every question, and it picks up a replaced context by itself.
    m_poiListener.Join();
    m_sectorListener.Join();
    m_eventListener.Join();
}

bool CWorld::IsListening() const {
    // One missing context is enough for false, though the other listeners may already be receiving
    // changes.
    return m_poiListener.IsJoined() && m_sectorListener.IsJoined() && m_eventListener.IsJoined();
}

CWorld::~CWorld() {
    // Each marker is looked up through its handle instead of using the stored pointer, because the
    // context may have destroyed it already. A non-null result also proves that the marker context
    // exists, which is why the next call uses it unchecked.
    for (const TargetMarker& target : m_targets)
        if (MarkerClient::CMarker* marker = FindTargetMarker(target.handle))
            MarkerClientContext()->RemovePositionMarker(marker);
}

uint32_t CWorld::GetCurrentMap() const {
    // The guide asks this first on every evaluation, on its own thread.
    Listen();
    // Without a mission context the map is 0, which the other methods here treat as no map.
    const MissionClient::CContext* mission = MissionClientContext();
    return mission ? mission->GetMapId() : 0;
}

bool CWorld::GetMapDef(uint32_t mapId, CharClient::GuideMapDef* out) const {
    bool onCurrent = false;
    const void* layoutMap = mapId ? MapLayoutFindMap(mapId, &onCurrent) : nullptr;
    const void* mapDef = LayoutMapDef(layoutMap);
    // A map found outside the current continent fails like an unknown one. On failure the caller's
    // structure is left untouched.
    if (!mapDef || !onCurrent)
        return false;
    *out = {};
    out->id = mapId;
    out->type = MissionMapDefGetType(mapDef);
    // The candidate flag depends on the map type and the excluded flag on the id, so a placeholder
    // of the open-world type carries both.
    out->flagsA = out->type == MAP_TYPE_OPEN_WORLD ? CharClient::GUIDE_MAP_FLAG_A_CANDIDATE : 0;
    out->flagsB = MapIdIsPlaceholder(mapId) ? CharClient::GUIDE_MAP_FLAG_B_EXCLUDED : 0;
    out->minLevel = 0;
    // The range from 0 to the largest 32-bit value takes in every level, since there is no real
    // range to report.
    out->maxLevel = UINT32_MAX;
    out->completed = false;
    return true;
}

bool CWorld::IsGuideSuppressed() const {
    const void* mapDef = MissionCliGetMapDef();
    // With no definition for the current map the guide is not suppressed; otherwise the type or a
    // non-default mode decides.
    if (!mapDef)
        return false;
    const uint32_t type = MissionMapDefGetType(mapDef);
    return type == MAP_TYPE_INSTANCE || MapTypeIsWvw(type) || MissionIsCurrentMapNonDefaultMode();
}

void CWorld::CollectLayoutMaps() const {
    m_layoutMaps.Clear();
    ForEachLayoutMap([&](const void*, const void* mapDef) {
        // Maps whose id reads as 0 are left out, so a 0 from GetLayoutMap can only mean an index
        // past the end.
        if (const uint32_t id = CharClient::ProgressContentId(mapDef))
            m_layoutMaps.Add(id);
    });
}

unsigned CWorld::GetLayoutMapCount() const {
    // The count call is what rebuilds the list, and GetLayoutMap reads what it left. Ask for the
    // count first, and again after a change of map, or the indices refer to the earlier continent.
    CollectLayoutMaps();
    return m_layoutMaps.Count();
}

uint32_t CWorld::GetLayoutMap(unsigned index) const {
    return index < m_layoutMaps.Count() ? m_layoutMaps[index] : 0;
}

unsigned CWorld::GetConnectionCount() const {
    // Clearing comes before the early return, so GetConnection cannot hand out connections from an
    // earlier call when there is no context or current map. As with the layout maps, the count
    // call builds the list that the index call reads.
    m_connections.Clear();
    const PointOfInterestClient::CContext* pois = PoiClientContext();
    const uint32_t currentMap = GetCurrentMap();
    if (!pois || !currentMap)
        return 0;
    uint32_t cursor = 0;
    while (const PointOfInterestClient::CPointOfInterest* poi = pois->NextPointOfInterest(&cursor)) {
        bool onContinent = false;
        const uint32_t mapId = poi->GetMapId();
        // The order matters: MapLayoutFindMap fills onContinent, so that flag is tested after it.
        // The cheaper tests come first and spare the layout search for the current map's own
        // points and for shrines that cannot be used.
        if (mapId == currentMap || !IsWaypoint(*pois, *poi) || !MapLayoutFindMap(mapId, &onContinent) || !onContinent)
            continue;
        MarkerClient::MarkerPoint at;
        poi->GetPosition(&at);
        CharClient::GuideConnection connection = {};
        connection.toMap = static_cast<uint16_t>(mapId);
        // The casts drop the fraction toward zero, so 12.7 becomes 12 and -12.7 becomes -12.
        connection.position[0] = static_cast<int32_t>(at.x);
        connection.position[1] = static_cast<int32_t>(at.y);
        connection.position[2] = static_cast<int32_t>(at.z);
        // The connection holds the map id in 16 bits. An id that does not fit is dropped rather
        // than sent to the wrong map: 65541 would be cut to 5, which differs from mapId. Several
        // waypoints on one map give several connections.
        if (connection.toMap == mapId)
            m_connections.Add(connection);
    }
    return m_connections.Count();
}

bool CWorld::GetConnection(unsigned index, CharClient::GuideConnection* out) const {
    if (index >= m_connections.Count())
        return false;
    *out = m_connections[index];
    return true;
}

bool CWorld::QueryRoute(uint32_t toMap, uint32_t level, const GuidePoint& from, const CharClient::IGuideTravelFilter&,
                        CharClient::GuideRoute* out) const {
    const PointOfInterestClient::CContext* pois = PoiClientContext();
    if (!pois || !toMap)
        return false;
    PointOfInterestClient::Traveller traveller;
    traveller.level = level;
    // The player's coin is not read here. The balance is set to the largest 64-bit value, so the
    // choice of route does not depend on what the player holds.
    traveller.coinBalance = UINT64_MAX;
    traveller.position = {from.x, from.y, from.z};
    bool found = false;
    uint32_t cursor = 0;
    while (const PointOfInterestClient::CPointOfInterest* poi = pois->NextPointOfInterest(&cursor)) {
        if (poi->GetMapId() != toMap || !IsWaypoint(*pois, *poi))
            continue;
        const float cost = static_cast<float>(pois->GetTravelCost(poi->GetDataId(), false, traveller));
        // The first waypoint is taken whatever it costs, because out->cost means nothing until
        // found is set. After that only a strictly lower cost replaces it, so a tie keeps the
        // earlier one: costs 30, 20, 20 give the second.
        if (found && cost >= out->cost)
            continue;
        MarkerClient::MarkerPoint at;
        poi->GetPosition(&at);
        *out = {toMap, cost, ToGuide(at)};
        found = true;
    }
    // When no waypoint qualifies, out has not been written, so the caller must look at the result
    // first.
    return found;
}

const CharClient::GuidePoi* CWorld::GetPois(unsigned* count) const {
    // The returned pointer leads into m_pois, which the next call clears and refills, so entries
    // must not be kept across calls. The same holds for the tasks, challenges and markers below.
    m_pois.Clear();
    const PointOfInterestClient::CContext* pois = PoiClientContext();
    if (pois) {
        // The guide asks on every refresh: the entries are written in place
        // through a local pointer, which the stores cannot alias. The server
        // registers shrines alone.
        const unsigned registered = pois->GetPointOfInterestCount();
        // The array is sized up front so that the loop can store by index; the entries are not
        // meaningful until the loop has filled them.
        m_pois.SetCount(registered);
        CharClient::GuidePoi* out = m_pois.Data();
        unsigned filled = 0;
        uint32_t cursor = 0;
        while (const PointOfInterestClient::CPointOfInterest* poi = pois->NextPointOfInterest(&cursor)) {
            // The walk stops at the size reserved above, so a cursor that yields more points than
            // the count promised cannot write past the array.
            if (filled == registered)
                break;
            MarkerClient::MarkerPoint at;
            poi->GetPosition(&at);
            const uint32_t id = poi->GetDataId();
            out[filled++] = {id, PoiSchema::TYPE_RES_SHRINE, poi->GetMapId(), pois->IsUnlocked(id), ToGuide(at), 0};
        }
        // This cuts off entries the walk did not fill. It has to come before the Add calls below,
        // which append at the end; otherwise unfilled entries would stay in the middle of the
        // list. The local pointer is not used again after this, as adding may move the storage.
        m_pois.SetCount(filled);
        const uint32_t currentMap = GetCurrentMap();
        const void* layoutMap = currentMap ? MapLayoutFindMap(currentMap, nullptr) : nullptr;
        WldContentForEachEntry(layoutMap, MS::MAP_POIS, MS::MAP_POI_COUNT, MS::POI_BYTES, [&](const uint8_t* entry) {
            uint32_t id = 0;
            std::memcpy(&id, entry + MS::POI_ID, sizeof id);
            const void* def = id ? ContentContext()->GetPointOfInterestDef(id) : nullptr;
            // A point the server registered is already in the list from the first loop, so its
            // layout entry is skipped and the id does not appear twice. The return leaves the
            // lambda for this entry and the walk goes on.
            if (!def || pois->FindPointOfInterest(id))
                return;
            m_pois.Add({id, PointOfInterestClient::PoiDefGetType(def), currentMap, pois->IsUnlocked(id),
                        ReadPosition(entry + MS::POI_POSITION), 0});
        });
    }
    *count = m_pois.Count();
    // An empty list is reported as null with a count of 0, so callers should go by the count.
    return m_pois.Count() ? m_pois.Data() : nullptr;
}

const CharClient::GuideTask* CWorld::GetTasks(unsigned* count) const {
    m_tasks.Clear();
    // Both the progress source and a player are required. Without them the list stays empty and
    // the result is null with a count of 0.
    if (MarkerClient::IMarkerProgress* progress = MarkerClient::GetProgress(); progress && progress->HasPlayer())
        ForEachLayoutMap([&](const void* layoutMap, const void* mapDef) {
            const uint32_t mapId = CharClient::ProgressContentId(mapDef);
            WldContentForEachEntry(layoutMap, MS::MAP_TASKS, MS::MAP_TASK_COUNT, MS::TASK_BYTES,
                                   [&](const uint8_t* entry) {
                // Entries whose definition slot is empty or whose task the player does not know
                // are left out, so a task appears once it is known.
                const uint32_t taskId = CharClient::ProgressContentId(EntrySlot(entry, MS::TASK_DEF));
                if (!taskId || !progress->IsTaskKnown(taskId))
                    return;
                // The world map shows a task at its first entry.
                for (const CharClient::GuideTask& shown : m_tasks)
                    if (shown.taskId == taskId)
                        return;
                // The duplicate check above runs over the tasks of all maps collected so far, so a
                // task entered on two maps keeps the position and map id of the first in layout
                // order.
                CharClient::GuideTask task = {};
                // No separate region is read from the layout, so the task's own id serves as its
                // region id too.
                task.regionId = taskId;
                task.taskId = taskId;
                task.completed = progress->IsTaskComplete(taskId);
                task.marker = ReadPosition(entry + MS::TASK_POSITION);
                task.mapId = mapId;
                m_tasks.Add(task);
            });
        });
    *count = m_tasks.Count();
    return m_tasks.Count() ? m_tasks.Data() : nullptr;
}

const CharClient::GuideSkillChallenge* CWorld::GetSkillChallenges(unsigned* count) const {
    m_challenges.Clear();
    // Unlike the tasks, every challenge entry of the continent is added once there is a player;
    // what the player knows goes into the flags and does not filter the list.
    if (MarkerClient::IMarkerProgress* progress = MarkerClient::GetProgress(); progress && progress->HasPlayer())
        ForEachLayoutMap([&](const void* layoutMap, const void* mapDef) {
            const uint32_t mapId = CharClient::ProgressContentId(mapDef);
            WldContentForEachEntry(layoutMap, MS::MAP_CHALLENGES, MS::MAP_CHALLENGE_COUNT, MS::CHALLENGE_BYTES,
                         [&](const uint8_t* entry) {
                             CharClient::GuideSkillChallenge challenge = {};
                             std::memcpy(&challenge.id, entry + MS::CHALLENGE_ID, sizeof challenge.id);
                             const void* sector = EntrySlot(entry, MS::CHALLENGE_SECTOR);
                             // Two flags are kept because an entry without a sector and one whose
                             // sector is not yet revealed both have sectorKnown false.
                             challenge.hasSector = sector != nullptr;
                             challenge.sectorKnown = SectorKnown(sector);
                             Guid guid;
                             std::memcpy(&guid, entry + MS::CHALLENGE_GUID, sizeof guid);
                             uint32_t known = 0;
                             // Shown as the world map shows it: the player's
                             // manager gives the Guid the entry's id.
                             challenge.shown = progress->GetSkillChallengeId(guid, &known) && known == challenge.id;
                             // Completion is asked for only when the challenge is shown, so
                             // acquired implies shown.
                             challenge.acquired = challenge.shown && progress->IsSkillChallengeComplete(guid);
                             challenge.position = ReadPosition(entry + MS::CHALLENGE_POSITION);
                             challenge.mapId = mapId;
                             m_challenges.Add(challenge);
                         });
        });
    *count = m_challenges.Count();
    return m_challenges.Count() ? m_challenges.Data() : nullptr;
}

const CharClient::GuideMarker* CWorld::GetMarkers(unsigned* count) const {
    m_markers.Clear();
    if (const MarkerClient::CContext* markers = MarkerClientContext()) {
        // The map is read once, before the loop, and every entry gets it, since the markers listed
        // are those of the current context.
        const uint32_t currentMap = GetCurrentMap();
        uint32_t cursor = 0;
        while (const MarkerClient::CMarker* marker = markers->NextMarker(&cursor)) {
            // Server markers at positions: a client marker type is the
            // client's own (the layout's, the squad's, the guide's).
            if (marker->IsAgentMarker() || marker->GetClientMarkerType() != MarkerClient::MARKER_CLIENT_TYPES ||
                !marker->GetMarkerDef())
                continue;
            CharClient::GuideMarker entry = {};
            entry.definitionId = marker->GetMarkerDef()->id;
            entry.value = marker->GetContentId();
            entry.position = ToGuide(marker->GetTarget());
            entry.mapId = currentMap;
            m_markers.Add(entry);
        }
    }
    *count = m_markers.Count();
    return m_markers.Count() ? m_markers.Data() : nullptr;
}

bool CWorld::GetControlledPosition(GuidePoint* out) const {
    const CharClient::CContext* characters = CharClientContext();
    // The agent is asked for only when there is a controlled character. It must also be in the
    // world and be a character agent; otherwise the method returns false and leaves out as it was.
    CAgent* agent = characters && characters->GetControlledCharacter() ? characters->GetControlledAgent() : nullptr;
    const CAgentChar* body = agent && agent->IsInWorld() ? agent->AsChar() : nullptr;
    if (!body)
        return false;
    float position[3];
    body->GetPosition(position);
    *out = {position[0], position[1], position[2], 0};
    return true;
}

uint32_t CWorld::AddTargetMarker(uint32_t objectType, const GuidePoint& at) {
    MarkerClient::CContext* markers = MarkerClientContext();
    if (!markers)
        return 0;
    // An explicit marker: no client type's default definition is the
    // guide's, so it carries none (the compass draws it by its type).
    MarkerClient::MarkerDesc desc;
    desc.markerType = MarkerClient::MARKER_TYPE_GENERIC;
    desc.coordType = 1;
    desc.position = ToMarker(at);
    desc.contentId = objectType;
    MarkerClient::CMarker* marker = markers->AddPositionMarker(desc, MarkerClient::CLIENT_TYPE_EXPLICIT);
    // Zero is the failure result, so the counter skips it on wrap: after 4294967295 the first
    // increment gives 0 and the second gives 1.
    const uint32_t handle = ++m_lastHandle ? m_lastHandle : ++m_lastHandle;
    m_targets.Add({handle, marker});
    return handle;
}

MarkerClient::CMarker* CWorld::FindTargetMarker(uint32_t handle) const {
    const MarkerClient::CContext* markers = MarkerClientContext();
    // The stored pointer is handed out only after the context confirms that it still holds the
    // marker, so callers must come through here and not use m_targets directly. An unknown handle
    // gives null, as a destroyed marker does.
    for (const TargetMarker& target : m_targets)
        if (target.handle == handle)
            // A reset of the marker context destroys it with the others.
            return markers && markers->HoldsPositionMarker(target.marker) ? target.marker : nullptr;
    return nullptr;
}

void CWorld::MoveTargetMarker(uint32_t handle, const GuidePoint& at) {
    // A handle whose marker is gone is ignored; nothing is placed anew, so the caller has to add a
    // marker again.
    if (MarkerClient::CMarker* marker = FindTargetMarker(handle))
        marker->MoveTo(ToMarker(at), 0, false);
}

void CWorld::RemoveTargetMarker(uint32_t handle) {
    // The marker is removed before its table entry, because the lookup needs that entry. The entry
    // then goes even if the context had already destroyed the marker, so stale handles do not pile
    // up.
    if (MarkerClient::CMarker* marker = FindTargetMarker(handle))
        MarkerClientContext()->RemovePositionMarker(marker);
    for (unsigned i = 0; i < m_targets.Count(); ++i)
        if (m_targets[i].handle == handle) {
            // The loop ends right after the removal, so the index is not used on the shifted
            // array.
            m_targets.RemoveAt(i);
            break;
        }
}

std::u16string CWorld::GetEventLabel(uint32_t eventId) const {
    const EventClient::CContext* events = EventClientContext();
    const EventClient::CEvent* event = events && eventId ? events->FindEvent(eventId) : nullptr;
    const char16_t* text = event ? event->GetShortText() : nullptr;
    // The text is copied, so the label stays valid after the event changes or goes. No context, an
    // id of 0, an unknown event and a missing text all give an empty string.
    return text ? std::u16string(text) : std::u16string();
}

TextCoded CWorld::GetObjectName(const CharClient::ContentDirection::CTargetObjectInfo& object, bool) const {
    switch (object.GetType()) {
    case OBJECT_TYPE_MAP: {
        // The continent flag is not asked for, unlike in GetMapDef, so a map found outside the
        // current continent can be named too.
        const void* layoutMap = MapLayoutFindMap(object.contentId, nullptr);
        const void* mapDef = LayoutMapDef(layoutMap);
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return mapDef && layout ? layout->GetMapName(mapDef) : TextCoded{};
    }
    case OBJECT_TYPE_POI: {
        // The definition comes from the content rather than from the registered points, so a point
        // the server has not registered can still be named. An id of 0 gives an empty text.
        const void* def = object.contentId ? ContentContext()->GetPointOfInterestDef(object.contentId) : nullptr;
        const PointOfInterestClient::CContext* pois = PoiClientContext();
        return def && pois ? pois->GetPointOfInterestName(def) : TextCoded{};
    }
    default:
        return TextCoded{};
    }
}

}  // namespace ContentGuideWorld

namespace {
// Owned here: created by GuideWorldStartup and deleted by GuideWorldShutdown. GuideWorldGet
// returns null outside that span.
ContentGuideWorld::CWorld* s_guideWorldView = nullptr;
}

void GuideWorldStartup() {
    // A repeated start-up keeps the existing view with its target markers and just installs it
    // again.
    if (!s_guideWorldView)
        s_guideWorldView = MemNew<ContentGuideWorld::CWorld>(WldMemCategory());
    CharClient::CharCliSetContentGuideWorld(s_guideWorldView);
    // Where the start-up runs on a thread whose contexts already stand.
    s_guideWorldView->Listen();
}

void GuideWorldShutdown() {
    // The view is taken out only if it is the one installed, so another view set in the meantime
    // stays. This comes before the delete, so the guide is not left with a pointer to a destroyed
    // view.
    if (CharClient::CharCliGetContentGuideWorld() == s_guideWorldView)
        CharClient::CharCliSetContentGuideWorld(nullptr);
    // The destructor removes the remaining target markers, and its listeners leave their contexts,
    // so this belongs on the thread whose contexts the view joined.
    MemDelete(s_guideWorldView);
    s_guideWorldView = nullptr;
}

ContentGuideWorld::CWorld* GuideWorldGet() { return s_guideWorldView; }

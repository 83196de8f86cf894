// The markers the marker context makes from the map layout, the player's
// progress and the point-of-interest and sector contexts: tasks, training
// points, skill challenges, the unlocked points of interest of type 3 and
// the type-26 entries of the current continent's layout maps.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Layout/MlCache.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrConst.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace MarkerClient {

namespace {

namespace MS = MapLayoutSchema;
constexpr uint32_t CLIENT_TYPE_POI = CLIENT_TYPE_LAYOUT_POI;
constexpr uint32_t MAP_TYPE_INSTANCE = 4;

// Null until SetProgress installs one, and one pointer serves the whole process rather than one
// per context. While it is null no task or challenge gets a layout marker, and training points get
// client type 28.
IMarkerProgress* s_progress = nullptr;

uint32_t MapDefId(const void* mapDef) { return CharClient::ProgressContentId(mapDef); }

// The challenge a marker shows, complete or not (a marker's own
// GetSkillChallengeId answers only for open challenges, and a reveal would
// mark a completed one twice); 0 for none.
uint32_t ShownChallengeId(const CMarker* marker) {
    // Any other marker type answers 0, so 0 must never be used as an id to search for.
    const uint32_t type = marker->GetClientMarkerType();
    return type == CLIENT_TYPE_CHALLENGE || type == CLIENT_TYPE_CHALLENGE_COMPLETE ? marker->GetContentId() : 0;
}
uint32_t ShownTrainingPointId(const CMarker* marker) { return marker->GetTrainingPointId(); }

bool Has(const TArray<uint32_t>& ids, uint32_t id) {
    for (uint32_t known : ids)
        if (known == id)
            return true;
    return false;
}

bool CurrentMapIsInstance() {
    // Before a current map is known this answers false, so callers that need a map have to test
    // for it themselves.
    const void* currentMap = MissionCliGetMapDef();
    return currentMap && MissionMapDefGetType(currentMap) == MAP_TYPE_INSTANCE;
}

// The current continent's layout maps, in layout order.
template <class F>
void ForEachCurrentLayoutMap(F f) {
    // Without a mission context, or when the current map belongs to no continent, f is never
    // called and the marker passes simply add nothing.
    const MissionClient::CContext* mission = MissionClientContext();
    if (!mission)
        return;
    if (const void* continent = MapLayoutGetContinentOfMap(mission->GetMapId()))
        MapLayoutClient::MapLayoutForEachMap(continent, f);
}

// The field is copied out as two floats. Only x and y are stored in the layout; every other member
// of the point keeps its default.
MarkerPoint ReadPosition(const uint8_t* field) {
    float xy[2];
    std::memcpy(xy, field, sizeof xy);
    MarkerPoint point;
    point.x = xy[0];
    point.y = xy[1];
    return point;
}

// A point of the map in continent coordinates, section 0; false when the
// layout cannot convert it.
bool ToContinent(const void* mapDef, MarkerPoint* point) {
    // On failure the point is left as it was. On success x, y and the section are replaced while z
    // is kept.
    Coord2f onContinent;
    if (!MapLayoutMapToContinent(&onContinent, {point->x, point->y}, MapDefId(mapDef)))
        return false;
    point->x = onContinent.x;
    point->y = onContinent.y;
    point->section = 0;
    return true;
}

uint32_t FloorAt(const MarkerPoint& point) {
    // The layout answers with a negative number when it has no floor for the point. That becomes
    // floor 0, because a direct cast to unsigned would turn -1 into 4294967295.
    const int32_t floor = MapLayoutFloorAt({point.x, point.y, point.z}, 0);
    return floor < 0 ? 0 : static_cast<uint32_t>(floor);
}

// A sector counts as revealed when there is none or the sector context says so.
bool SectorShown(const void* sectorDef) {
    // An entry without a sector is always shown, but one with a sector stays hidden while there is
    // no sector context to ask.
    if (!sectorDef)
        return true;
    const SectorClient::CContext* sectors = SectorClientContext();
    return sectors && sectors->IsRevealed(SectorClient::SctCliGetDataId(sectorDef));
}

// Follows a 32-bit content reference stored in an entry; 0 means the field is empty and gives
// null. The bytes argument is how much of the record the caller will read: the header is enough to
// take an id, while a caller that reads further fields must pass the larger size, as the task pass
// does for the name text.
const void* Slot(const uint8_t* entry, uint32_t offset, uint32_t bytes = ContentSchema::RECORD_HEADER_BYTES) {
    uint32_t slot = 0;
    std::memcpy(&slot, entry + offset, sizeof slot);
    return slot ? ContentArenaRange(slot, bytes) : nullptr;
}

// The layout maps that skill challenges and training points come from: any
// that is no placeholder, and on an instance only the instance's own map.
bool ProgressMapShown(const void* mapDef) {
    if (!mapDef || MapIdIsPlaceholder(MapDefId(mapDef)))
        return false;
    // Unlike the task and type-26 passes, this lets the current map through, so its own challenges
    // and training points are marked too.
    return !CurrentMapIsInstance() || mapDef == MissionCliGetMapDef();
}

// The layout maps of tasks and type-26 entries: others than the current one, of map type 5 or 16.
bool OtherOpenWorldMap(const void* mapDef) {
    // The current map is left out here, so tasks and type-26 entries are only ever marked for the
    // neighbouring maps of the continent.
    return mapDef && mapDef != MissionCliGetMapDef() && MapTypeIs5Or16(MissionMapDefGetType(mapDef));
}

// False when the entry's Guid is all zero, which counts as having none. The Guid is written out
// either way.
bool ChallengeGuid(const uint8_t* entry, Guid* guid) {
    std::memcpy(guid, entry + MS::CHALLENGE_GUID, sizeof *guid);
    const Guid zero = {};
    return std::memcmp(guid, &zero, sizeof zero) != 0;
}

// The challenge's id when the player's manager maps the entry's Guid to the id it expects.
bool KnownChallenge(const uint8_t* entry, uint32_t* id, Guid* guid) {
    uint32_t expected = 0, known = 0;
    std::memcpy(&expected, entry + MS::CHALLENGE_ID, sizeof expected);
    // The tests run left to right, so the manager is asked only with a Guid that is set and a
    // progress object that exists. A true result therefore also tells the caller that s_progress
    // is not null. The id is written on success only.
    if (!ChallengeGuid(entry, guid) || !s_progress || !s_progress->GetSkillChallengeId(*guid, &known) ||
        known != expected)
        return false;
    *id = expected;
    return true;
}

}  // namespace

// Only the pointer changes. Markers already made keep their client type until
// OnSkillChallengeChanged or OnTrainingChanged compares them with the new progress.
void SetProgress(IMarkerProgress* progress) { s_progress = progress; }
IMarkerProgress* GetProgress() { return s_progress; }

// Completion is asked first, so a point that is both started and complete gets 19 and not 18. One
// that is neither gets 17, and without a player the answer is 28 whatever the id.
uint32_t CContext::TrainingPointClientType(uint32_t trainingId) {
    if (!s_progress || !s_progress->HasPlayer())
        return CLIENT_TYPE_NO_PLAYER;
    if (s_progress->IsTrainingComplete(trainingId))
        return CLIENT_TYPE_TRAINING_COMPLETE;
    return s_progress->IsTrainingStarted(trainingId) ? CLIENT_TYPE_TRAINING_STARTED : CLIENT_TYPE_TRAINING;
}

// Looks through the client's position markers only, not the layout markers. The id must not be 0:
// idOf answers 0 for markers of another kind, so 0 would match the first unrelated marker.
bool CContext::ShowsPositionMarker(uint32_t (*idOf)(const CMarker*), uint32_t id) const {
    for (const CMarker* marker : m_clientPositions)
        if (idOf(marker) == id)
            return true;
    return false;
}

// Makes no check for duplicates; the caller has to do that. The client type is set and the marker
// listed before listeners hear of it, so they see it complete.
void CContext::AddLayoutMarker(const MarkerDesc& desc, uint32_t clientType) {
    CMarker* marker = MemNew<CMarker>(WldMemCategory(), this, desc);
    marker->SetClientMarkerType(clientType);
    m_layoutMarkers.Add(marker);
    NotifyAdded(marker);
}

// Returns null when the map or the definition is missing (both reported) or the position cannot be
// converted. Callers note an id as done only when a marker came back.
CMarker* CContext::AddMapMarker(uint32_t clientType, uint32_t coordType, uint32_t id, const MarkerPoint& position,
                                const void* mapDef, const void* sectorDef) {
    DATA_CHECK(mapDef, nullptr, "markers: a progress marker without its map (mapDef)");
    const MarkerDef* def = GetDefaultMarkerDef(clientType, mapDef);
    DATA_CHECK(def, nullptr, "markers: no definition of client type %u (markerDef)", clientType);
    MarkerDesc desc;
    desc.def = def;
    desc.markerType = MarkerTypeOfClientType(clientType, MARKER_TYPE_GENERIC);
    // The stored position is always in continent coordinates. A marker made again from its own
    // GetCoordType and GetPosition therefore arrives here with type 0 and is not converted a
    // second time.
    desc.coordType = 0;
    desc.position = position;
    if (coordType == 1 && !ToContinent(mapDef, &desc.position))
        return nullptr;
    const bool current = mapDef == MissionCliGetMapDef();
    // The floor is looked up from the converted position, so this has to follow ToContinent. A
    // marker of another map gets floor 0 and the other-map flag instead.
    desc.floor = current ? FloorAt(desc.position) : 0;
    desc.flags = current ? 0u : uint32_t{MARKER_FLAG_OTHER_MAP};
    desc.contentId = id;
    // The sector's id travels with the marker so that the change handlers can find the sector
    // again when they replace it; 0 stands for no sector.
    desc.extraContentId = sectorDef ? SectorClient::SctCliGetDataId(sectorDef) : 0;
    return AddPositionMarker(desc, clientType);
}

void CContext::AddLayoutTaskMarkers() {
    if (CurrentMapIsInstance())
        return;
    // Shared by all maps of the walk, so a task listed in several layout maps gets one marker,
    // from the first entry that yields one.
    TArray<uint32_t> seen;
    ForEachCurrentLayoutMap([&](const void* layoutMap) {
        const void* mapDef = MapLayoutClient::MapLayoutMapGetMapDef(layoutMap);
        if (!OtherOpenWorldMap(mapDef))
            return;
        WldContentForEachEntry(layoutMap, MS::MAP_TASKS, MS::MAP_TASK_COUNT, MS::TASK_BYTES, [&](const uint8_t* entry) {
            const void* taskDef = Slot(entry, MS::TASK_DEF, MS::TASK_DEF_BYTES);
            // A return inside this lambda skips one entry only; the walk goes on with the next.
            if (!DATA_CHECK_OK(taskDef, "markers: a layout task without its definition (taskDef)"))
                return;
            const uint32_t taskId = CharClient::ProgressContentId(taskDef);
            if (Has(seen, taskId) || !s_progress || !s_progress->IsTaskKnown(taskId))
                return;
            // A completed task is still marked, with client type 14 in place of 12.
            const uint32_t clientType =
                s_progress->IsTaskComplete(taskId) ? CLIENT_TYPE_TASK_COMPLETE : CLIENT_TYPE_TASK;
            const MarkerDef* def = GetDefaultMarkerDef(clientType, mapDef);
            if (!DATA_CHECK_OK(def, "markers: no definition of client type %u (markerDef)", clientType))
                return;
            MarkerDesc desc;
            desc.def = def;
            desc.markerType = MARKER_TYPE_TASK;
            desc.coordType = 0;
            desc.position = ReadPosition(entry + MS::TASK_POSITION);
            // The conversion comes before FloorAt below, which must be given continent
            // coordinates.
            if (!ToContinent(mapDef, &desc.position))
                return;
            desc.secondaryContentId = taskId;
            desc.floor = FloorAt(desc.position);
            const uint32_t nameText = CharClient::ProgressContentU32(taskDef, MS::TASK_DEF_NAME_TEXT);
            desc.text = nameText ? TextEncodeStr(nameText).words : nullptr;
            AddLayoutMarker(desc, clientType);
            // Noted only once the marker exists. If an entry's position could not be converted, a
            // later entry of the same task may still supply the marker.
            seen.Add(taskId);
        });
    });
}

// Every training point of the layout (of onlySector when given) that no
// marker shows yet and whose sector is revealed.
void CContext::AddLayoutTrainingMarkers(const void* onlySector) {
    // Holds what this walk has made, while ShowsPositionMarker below covers markers from earlier
    // calls. A sector reveal after the first full pass thus adds only what was missing.
    TArray<uint32_t> seen;
    ForEachCurrentLayoutMap([&](const void* layoutMap) {
        const void* mapDef = MapLayoutClient::MapLayoutMapGetMapDef(layoutMap);
        if (!ProgressMapShown(mapDef))
            return;
        WldContentForEachEntry(layoutMap, MS::MAP_TRAININGS, MS::MAP_TRAINING_COUNT, MS::TRAINING_BYTES,
                     [&](const uint8_t* entry) {
                         const void* trainingDef = Slot(entry, MS::TRAINING_DEF);
                         const void* sectorDef = Slot(entry, MS::TRAINING_SECTOR);
                         // When onlySector is given, an entry without a sector is skipped as well,
                         // since its null sector does not match.
                         if (!trainingDef || (onlySector && sectorDef != onlySector))
                             return;
                         const uint32_t id = CharClient::ProgressContentId(trainingDef);
                         if (Has(seen, id) || !SectorShown(sectorDef) ||
                             ShowsPositionMarker(&ShownTrainingPointId, id))
                             return;
                         if (AddMapMarker(TrainingPointClientType(id), 1, id, ReadPosition(entry + MS::TRAINING_POSITION),
                                          mapDef, sectorDef))
                             seen.Add(id);
                     });
    });
}

// Works like the training pass, but takes an entry only when the player's manager knows its Guid
// under the id the layout expects, and adds nothing on the WvW hub.
void CContext::AddLayoutSkillChallengeMarkers(const void* onlySector) {
    if (MissionIsCurrentMapWvwHub())
        return;
    TArray<uint32_t> seen;
    ForEachCurrentLayoutMap([&](const void* layoutMap) {
        const void* mapDef = MapLayoutClient::MapLayoutMapGetMapDef(layoutMap);
        if (!ProgressMapShown(mapDef))
            return;
        WldContentForEachEntry(layoutMap, MS::MAP_CHALLENGES, MS::MAP_CHALLENGE_COUNT, MS::CHALLENGE_BYTES,
                     [&](const uint8_t* entry) {
                         const void* sectorDef = Slot(entry, MS::CHALLENGE_SECTOR);
                         uint32_t id = 0;
                         Guid guid;
                         // KnownChallenge must stay ahead of the Has and ShowsPositionMarker
                         // tests: it fills in the id they search for and the Guid that is used
                         // below.
                         if ((onlySector && sectorDef != onlySector) || !KnownChallenge(entry, &id, &guid) ||
                             Has(seen, id) || !SectorShown(sectorDef) ||
                             ShowsPositionMarker(&ShownChallengeId, id))
                             return;
                         // Progress is used without a null test here because KnownChallenge has
                         // already failed without it.
                         const uint32_t clientType = s_progress->IsSkillChallengeComplete(guid)
                                                         ? CLIENT_TYPE_CHALLENGE_COMPLETE
                                                         : CLIENT_TYPE_CHALLENGE;
                         if (AddMapMarker(clientType, 1, id, ReadPosition(entry + MS::CHALLENGE_POSITION), mapDef,
                                          sectorDef))
                             seen.Add(id);
                     });
    });
}

void CContext::AddLayoutType26Markers() {
    if (CurrentMapIsInstance())
        return;
    ForEachCurrentLayoutMap([&](const void* layoutMap) {
        const void* mapDef = MapLayoutClient::MapLayoutMapGetMapDef(layoutMap);
        if (!OtherOpenWorldMap(mapDef))
            return;
        // The definition depends only on the map, so it is fetched once per map. It is checked
        // inside the entry walk, so a map without type-26 entries reports nothing.
        const MarkerDef* def = GetDefaultMarkerDef(CLIENT_TYPE_TYPE26, mapDef);
        WldContentForEachEntry(layoutMap, MS::MAP_TYPE26S, MS::MAP_TYPE26_COUNT, MS::TYPE26_BYTES,
                               [&](const uint8_t* entry) {
            if (!DATA_CHECK_OK(def, "markers: no definition of client type 26 (markerDef)"))
                return;
            MarkerDesc desc;
            desc.def = def;
            desc.markerType = MARKER_TYPE_CONNECTION;
            desc.coordType = 0;
            desc.position = ReadPosition(entry + MS::TYPE26_POSITION);
            if (!ToContinent(mapDef, &desc.position))
                return;
            desc.floor = FloorAt(desc.position);
            AddLayoutMarker(desc, CLIENT_TYPE_TYPE26);
        });
    });
}

void CContext::OnSkillChallengeChanged() {
    if (!s_progress)
        return;
    // Only open challenges are looked at, so a marker that already shows a completed one is never
    // turned back.
    for (CMarker* marker : m_clientPositions) {
        if (marker->GetClientMarkerType() != CLIENT_TYPE_CHALLENGE)
            continue;
        const uint8_t* challenge = static_cast<const uint8_t*>(
            ContentContext()->FindByDataId(MS::CONTENT_TYPE_SKILL_CHALLENGE, marker->GetContentId()));
        if (!DATA_CHECK_OK(challenge, "markers: skill challenge %u has no record (skillChallenge)",
                           marker->GetContentId()))
            continue;
        Guid guid;
        // The marker carries only the challenge's id, while progress is asked by Guid, so the Guid
        // is read from the content record.
        std::memcpy(&guid, challenge + ContentSchema::RECORD_GUID, sizeof guid);
        if (!s_progress->IsSkillChallengeComplete(guid))
            continue;
        const void* sectorDef =
            marker->GetExtraContentId() ? ContentContext()->GetSectorDef(marker->GetExtraContentId()) : nullptr;
        // The replacement is made first because it copies its id, position and sector from the old
        // marker, which must still exist at this point.
        AddMapMarker(CLIENT_TYPE_CHALLENGE_COMPLETE, marker->GetCoordType(), marker->GetContentId(),
                     marker->GetPosition(), MissionCliGetMapDef(), sectorDef);
        RemovePositionMarker(marker);
        // Adding and removing have both changed the list this loop walks, so the loop must end
        // here and not take another step.
        return;
    }
}

// Compares each training marker with the type its point should have now. For example, a marker of
// type 17 whose training has been started is replaced by one of type 18, and a later call after
// completion makes it 19.
void CContext::OnTrainingChanged() {
    for (CMarker* marker : m_clientPositions) {
        const uint32_t id = marker->GetTrainingPointId();
        if (!id)
            continue;
        const uint32_t clientType = TrainingPointClientType(id);
        // Without a player the state is unknown, so the existing marker is kept instead of being
        // replaced by one of type 28.
        if (clientType == CLIENT_TYPE_NO_PLAYER || clientType == marker->GetClientMarkerType())
            continue;
        const void* sectorDef =
            marker->GetExtraContentId() ? ContentContext()->GetSectorDef(marker->GetExtraContentId()) : nullptr;
        AddMapMarker(clientType, marker->GetCoordType(), id, marker->GetPosition(), MissionCliGetMapDef(), sectorDef);
        // As with challenges, the old marker goes only after its values have been copied, and the
        // return is needed because the walked list has changed.
        RemovePositionMarker(marker);
        return;
    }
}

// The layout map's unlocked points of type 3 (only those of onlyDef when
// given) that no layout marker shows yet.
void CContext::AddLayoutPoiMarkers(const void* layoutMap, const void* onlyDef) {
    const void* mapDef = MapLayoutClient::MapLayoutMapGetMapDef(layoutMap);
    const uint32_t mapId = MapDefId(mapDef);
    const PointOfInterestClient::CContext* pois = PoiClientContext();
    const unsigned entries = WldContentListCount(layoutMap, MS::MAP_POI_COUNT);
    for (unsigned e = 0; e < entries; ++e) {
        const uint8_t* entry = static_cast<const uint8_t*>(
            WldContentListEntry(layoutMap, MS::MAP_POIS, e, MS::POI_BYTES));
        if (!entry)
            continue;
        uint32_t poiId = 0;
        float xy[2];
        std::memcpy(&poiId, entry + MS::POI_ID, 4);
        std::memcpy(xy, entry + MS::POI_POSITION, sizeof xy);
        const void* poiDef = poiId ? ContentContext()->GetPointOfInterestDef(poiId) : nullptr;
        if (!DATA_CHECK_OK(poiDef, "markers: layout point %u without a definition (poiDef)", poiId) ||
            (onlyDef && poiDef != onlyDef))
            continue;
        // Without a point-of-interest context nothing counts as unlocked, so no marker is made.
        if (PointOfInterestClient::PoiDefGetType(poiDef) != PoiSchema::TYPE_MARKED || !pois ||
            !pois->IsUnlocked(poiId))
            continue;
        // These markers are kept in m_layoutMarkers, so that list is searched and not the client's
        // position markers. The search lets this run again for the same map, on a repeated
        // OnPlayerReady or an unlock, without doubling a point.
        bool shown = false;
        for (unsigned i = 0; i < m_layoutMarkers.Count() && !shown; ++i)
            shown = m_layoutMarkers[i]->GetClientMarkerType() == CLIENT_TYPE_POI &&
                    m_layoutMarkers[i]->GetContentId() == poiId;
        if (shown)
            continue;
        const MarkerDef* def = GetDefaultMarkerDef(CLIENT_TYPE_POI, mapDef);
        if (!DATA_CHECK_OK(def, "markers: no definition of client type 25 (markerDef)"))
            return;
        Coord2f onContinent;
        if (!MapLayoutMapToContinent(&onContinent, {xy[0], xy[1]}, mapId))
            continue;
        MarkerDesc desc;
        desc.def = def;
        desc.markerType = MARKER_TYPE_POI;
        desc.coordType = 0;
        desc.position.x = onContinent.x;
        desc.position.y = onContinent.y;
        // This id is what the duplicate search above compares and what IsOnCurrentMap uses to find
        // the point's map.
        desc.contentId = poiId;
        desc.secondaryContentId = poiId;
        // The floor comes from the point's own definition, not from a lookup at its position as
        // for tasks.
        desc.floor = PointOfInterestClient::PoiDefGetFloor(poiDef);
        CMarker* marker = MemNew<CMarker>(WldMemCategory(), this, desc);
        marker->SetClientMarkerType(CLIENT_TYPE_POI);
        m_layoutMarkers.Add(marker);
        NotifyAdded(marker);
    }
}

// First marks what is already known, unlocked or revealed, then starts listening so that later
// reveals and unlocks add the rest.
void CContext::OnPlayerReady() {
    AddLayoutTaskMarkers();
    AddLayoutTrainingMarkers(nullptr);
    AddLayoutSkillChallengeMarkers(nullptr);
    const void* currentMap = MissionCliGetMapDef();
    // AddLayoutPoiMarkers does not test for an instance itself, so the test has to be made here.
    if (currentMap && !CurrentMapIsInstance())
        ForEachCurrentLayoutMap([this](const void* layoutMap) { AddLayoutPoiMarkers(layoutMap, nullptr); });
    AddLayoutType26Markers();
    // The flag keeps a repeated call from adding the listener twice. If the context does not exist
    // yet, the flag stays false and the next call tries again.
    if (!m_sectorRegistered)
        if (SectorClient::CContext* sectors = SectorClientContext()) {
            sectors->AddListener(&m_sectorListener);
            m_sectors = sectors;
            m_sectorRegistered = true;
        }
    if (!m_poiRegistered)
        if (PointOfInterestClient::CContext* pois = PoiClientContext()) {
            pois->AddListener(&m_poiListener);
            m_pois = pois;
            m_poiRegistered = true;
        }
}

// A revealed sector's skill challenges and training points get the
// markers they lacked.
void CContext::CSectorListener::OnSectorRevealed(const void* sectorDef, bool revealed) {
    // A sector that is hidden again keeps its markers. The hub test matters for the training
    // points, since only the challenge pass makes that test itself.
    if (!revealed || !sectorDef || MissionIsCurrentMapWvwHub())
        return;
    m_owner->AddLayoutSkillChallengeMarkers(sectorDef);
    m_owner->AddLayoutTrainingMarkers(sectorDef);
}

void CContext::CSectorListener::OnContextDestroyed() {
    // Only the pointer is cleared. m_sectorRegistered stays set, so OnPlayerReady does not
    // register again while it is.
    if (m_owner->m_sectors)
        m_owner->m_sectors->RemoveListener(this);
    m_owner->m_sectors = nullptr;
}

// The registration bit stays: the context that went does not come back.
void CContext::CPoiListener::OnContextDestroyed() {
    if (m_owner->m_pois)
        m_owner->m_pois->RemoveListener(this);
    m_owner->m_pois = nullptr;
}

void CContext::CPoiListener::OnPointOfInterestUnlocked(const void* poiDef, uint8_t) {
    if (!poiDef || PointOfInterestClient::PoiDefGetType(poiDef) != PoiSchema::TYPE_MARKED)
        return;
    const uint32_t mapId = PointOfInterestClient::PoiDefGetMapId(poiDef);
    // The unlocked definition is passed as the filter, so the map's other points are left alone.
    // AddLayoutPoiMarkers asks IsUnlocked again, so the context must already report the point as
    // unlocked when it calls this.
    if (const void* layoutMap = mapId ? MapLayoutFindMap(mapId, nullptr) : nullptr)
        m_owner->AddLayoutPoiMarkers(layoutMap, poiDef);
}

bool CContext::IsOnCurrentMap(const CMarker* marker) {
    const uint32_t type = marker->GetMarkerType();
    if (type == MARKER_TYPE_POI || type == MARKER_TYPE_RES_SHRINE || type == MARKER_TYPE_POI_KIND) {
        const void* poiDef = marker->GetContentId() ? ContentContext()->GetPointOfInterestDef(marker->GetContentId())
                                                    : nullptr;
        const MissionClient::CContext* mission = MissionClientContext();
        // A point that has a definition is decided here, and without a mission context the answer
        // is false. With no content id or no definition, control falls through to the general rule
        // below.
        if (poiDef)
            return mission && PointOfInterestClient::PoiDefGetMapId(poiDef) == mission->GetMapId();
    }
    return marker->IsAgentMarker();
}

}  // namespace MarkerClient

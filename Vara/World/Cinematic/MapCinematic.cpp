// The map cinematic cache.

#include "Vara/World/Cinematic/MapCinematic.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace MapCinematic {

// Builds, owns and announces cinematics for the map. The context owns the cached cinematics, they
// own their groups and the groups own their objects, so deleting a cinematic frees the whole tree.
// A cinematic enters either through ShowMapCinematic, which builds it from content on first use,
// or through AddServerCinematic, with ReplayServerCinematic starting a cached one again. Each
// successful start sets the showing flag before it notifies the listeners, and OnCinematicFinished
// clears it. The server flag, set only on the server paths, decides whether the end is answered.
CGroup::~CGroup() {
    for (unsigned i = 0; i < objects.Count(); ++i)
        MemDelete(objects[i]);
}

// Deleting a group deletes its objects too. The sector entries are borrowed pointers and are not
// freed.
CCinematic::~CCinematic() {
    for (unsigned i = 0; i < m_groups.Count(); ++i)
        MemDelete(m_groups[i]);
}

// The cinematic keeps ownership; the caller only fills the group in. Groups are held by pointer,
// so adding more does not move those already returned.
CGroup* CCinematic::AddGroup() {
    CGroup* group = MemNew<CGroup>(WldMemCategory());
    m_groups.Add(group);
    return group;
}

void CCinematic::AddSector(const void* sectorDef, bool revealed) {
    m_sectors.Add(sectorDef);
    // The bit starts set and is never set again, so one unrevealed sector settles the answer. A
    // cinematic with no sectors counts as known.
    if (!revealed)
        m_flags &= ~1u;
}

namespace {

// Slot 0 means no text and gives null, which lets callers fall back to another text or leave the
// name empty.
const char16_t* DefText(const void* record, uint32_t offset) {
    const uint32_t slot = CharClient::ProgressContentU32(record, offset);
    return slot ? ContentArenaText(slot) : nullptr;
}

const void* ObjectPoi(const void* object) {
    const uint32_t slot = CharClient::ProgressContentU32(object, Schema::OBJECT_POI);
    return slot ? ContentArenaRange(slot, PoiSchema::POI_BYTES) : nullptr;
}

// The point's layout entry on the continent, in continent coordinates.
bool PoiContinentPosition(const void* poiDef, float (&out)[2], bool* onCurrentContinent) {
    const uint32_t poiId = PointOfInterestClient::PoiDefGetDataId(poiDef);
    bool onCurrent = false;
    const void* entry = MapLayoutFindPoi(poiId, &onCurrent);
    // Reported before the entry is tested, so the caller gets an answer even when no position
    // follows.
    if (onCurrentContinent)
        *onCurrentContinent = onCurrent;
    if (!entry)
        return false;
    float xy[2];
    // The entry is raw content, so the floats are copied out by bytes instead of being read
    // through a cast pointer, which would assume alignment and type.
    std::memcpy(xy, static_cast<const uint8_t*>(entry) + MapLayoutSchema::POI_POSITION, sizeof xy);
    Coord2f continent;
    if (!MapLayoutMapToContinent(&continent, {xy[0], xy[1]}, PointOfInterestClient::PoiDefGetMapId(poiDef)))
        return false;
    out[0] = continent.x;
    out[1] = continent.y;
    return true;
}

}  // namespace

// Bad content refuses the cinematic as a whole: one group or object that fails its check is
// enough. Groups without objects do not count against it.
bool IsMapCinematicAllowed(const void* mapCinematicDef) {
    const void* mapDef = MissionCliGetMapDef();
    if (!DATA_CHECK_OK(mapCinematicDef, "map cinematic: mapCinematicDef") || !mapDef)
        return false;
    if (MissionMapDefGetFlags(mapDef) & 1)
        return false;
    const uint32_t type = MissionMapDefGetType(mapDef);
    if (type != 4 && type != 5 && type != 13 && type != 16)
        return false;
    const unsigned groups = WldContentListCount(mapCinematicDef, Schema::DEF_GROUP_COUNT);
    for (unsigned g = 0; g < groups; ++g) {
        const void* group = WldContentListEntry(mapCinematicDef, Schema::DEF_GROUPS, g, Schema::GROUP_BYTES);
        if (!DATA_CHECK_OK(group, "map cinematic: group"))
            return false;
        const unsigned objects = WldContentListCount(group, Schema::GROUP_OBJECT_COUNT);
        for (unsigned o = 0; o < objects; ++o) {
            const void* object = WldContentListEntry(group, Schema::GROUP_OBJECTS, o, Schema::OBJECT_BYTES);
            if (!DATA_CHECK_OK(object, "map cinematic: object"))
                return false;
            const void* poiDef = ObjectPoi(object);
            // An object without a point does not block the cinematic; ShowMapCinematic leaves such
            // objects out when it builds.
            if (!poiDef)
                continue;
            bool onCurrent = false;
            if (!MapLayoutFindPoi(PointOfInterestClient::PoiDefGetDataId(poiDef), &onCurrent) || !onCurrent)
                return false;
        }
    }
    return true;
}

// Does not repeat the IsMapCinematicAllowed test, so the caller has to make it first.
void CContext::ShowMapCinematic(const void* mapCinematicDef) {
    if (!DATA_CHECK_OK(mapCinematicDef, "map cinematic: mapCinematicDef") || (m_flags & CINEMATIC_SHOWING))
        return;
    m_flags |= CINEMATIC_SHOWING;
    const uint32_t id = CharClient::ProgressContentU32(mapCinematicDef, Schema::DEF_ID);
    unsigned at = 0;
    // On a miss, at receives the position that keeps the cache sorted by id. It is used only after
    // the build, so nothing may be inserted into m_cached in between.
    if (!m_cached.Find(id, &at)) {
        CCinematic* cinematic = MemNew<CCinematic>(WldMemCategory(), id, CharClient::ProgressContentU32(mapCinematicDef, Schema::DEF_RECORD_ID));
        const unsigned groups = WldContentListCount(mapCinematicDef, Schema::DEF_GROUP_COUNT);
        for (unsigned g = 0; g < groups; ++g) {
            const void* groupDef = WldContentListEntry(mapCinematicDef, Schema::DEF_GROUPS, g, Schema::GROUP_BYTES);
            // A skipped group gets no CGroup, so later ones move up: if entry 1 of 3 is bad, entry
            // 2 becomes group 1.
            if (!DATA_CHECK_OK(groupDef, "map cinematic %u: group %u", id, g))
                continue;
            CGroup* group = cinematic->AddGroup();
            const char16_t* name = DefText(groupDef, Schema::GROUP_TEXT_2);
            if (!name)
                name = DefText(groupDef, Schema::GROUP_TEXT_1);
            if (name)
                group->name = name;
            const unsigned objects = WldContentListCount(groupDef, Schema::GROUP_OBJECT_COUNT);
            for (unsigned o = 0; o < objects; ++o) {
                const void* objectDef = WldContentListEntry(groupDef, Schema::GROUP_OBJECTS, o, Schema::OBJECT_BYTES);
                const void* poiDef = ObjectPoi(objectDef);
                // An object without its point has nowhere to stand.
                if (!DATA_CHECK_OK(objectDef && poiDef, "map cinematic %u: poiDef", id))
                    continue;
                CObject* object = MemNew<CObject>(WldMemCategory());
                if (const char16_t* text = DefText(objectDef, Schema::OBJECT_TEXT))
                    object->name = text;
                object->word1 = PointOfInterestClient::PoiDefGetDataId(poiDef);
                object->word2 = PointOfInterestClient::PoiDefGetType(poiDef);
                // A failed placement does not drop the object; its continent position stays at 0,
                // 0 because the helper writes only on success.
                DATA_CHECK_OK(PoiContinentPosition(poiDef, object->continent, nullptr),
                              "map cinematic %u: point of interest %u has no place (mapDef)", id, object->word1);
                group->objects.Add(object);
            }
        }
        m_cached.InsertAt(at, id).value = cinematic;
    }
    // The showing flag is already set here, so a listener that calls ShowMapCinematic again is
    // ignored.
    m_notifier.Notify(&ICinematicNotify::OnCinematicStarted, FindCinematic(id), 0u);
}

CContext::~CContext() { OnMapLeave(); }

const CCinematic* CContext::FindCinematic(uint32_t id) const {
    // The cast is there only to call Find; the entry is read and not changed. The returned pointer
    // is valid until OnMapLeave.
    auto* entry = const_cast<TSortedArray<CCinematic*>&>(m_cached).Find(id);
    return entry ? entry->value : nullptr;
}

void CContext::AddServerCinematic(CCinematic* cinematic, uint32_t value) {
    // Read first because the cinematic may be deleted below; the notification looks the id up
    // again for the same reason.
    const uint32_t id = cinematic->GetId();
    unsigned at = 0;
    if (m_cached.Find(id, &at)) {
        LogPrintfA(LOG_ERROR, "map cinematic %u: already cached; the cached one is kept", id);
        MemDelete(cinematic);
    } else {
        m_cached.InsertAt(at, id).value = cinematic;
    }
    // Unlike ShowMapCinematic, the server paths do not check whether a cinematic is already
    // showing.
    m_flags |= CINEMATIC_SHOWING | CINEMATIC_FROM_SERVER;
    m_notifier.Notify(&ICinematicNotify::OnCinematicStarted, FindCinematic(id), value);
}

bool CContext::ReplayServerCinematic(uint32_t id, uint32_t value) {
    const CCinematic* cinematic = FindCinematic(id);
    if (!cinematic)
        return false;
    m_flags |= CINEMATIC_SHOWING | CINEMATIC_FROM_SERVER;
    m_notifier.Notify(&ICinematicNotify::OnCinematicStarted, cinematic, value);
    return true;
}

void CContext::OnCinematicFinished(uint32_t id) {
    m_flags &= ~CINEMATIC_SHOWING;
    // Clearing the server flag after the answer means a second call sends nothing. The id comes
    // from the caller and is not compared with the cache.
    if (m_flags & CINEMATIC_FROM_SERVER) {
        MapCinematicSendFinished(id);
        m_flags &= ~CINEMATIC_FROM_SERVER;
    }
}

void CContext::OnMapLeave() {
    for (unsigned i = 0; i < m_cached.Count(); ++i)
        MemDelete(m_cached[i].value);
    // The entries must go once their cinematics are deleted, or FindCinematic would return dead
    // pointers and the destructor, which calls this again, would delete them twice.
    m_cached.Entries().Free();
}

}  // namespace MapCinematic



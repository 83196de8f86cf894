// The markers the marker context makes from the map layout and the
// point-of-interest context: the unlocked points of interest of type 3.

#include <cstring>

#include "Core/Basics/DataCheck.h"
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
constexpr uint32_t CLIENT_TYPE_POI = 25;

uint32_t MapDefId(const void* mapDef) { return CharClient::ProgressContentId(mapDef); }

}  // namespace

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
        if (PointOfInterestClient::PoiDefGetType(poiDef) != PoiSchema::TYPE_MARKED || !pois ||
            !pois->IsUnlocked(poiId))
            continue;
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
        desc.contentId = poiId;
        desc.secondaryContentId = poiId;
        desc.floor = PointOfInterestClient::PoiDefGetFloor(poiDef);
        CMarker* marker = MemNew<CMarker>(WldMemCategory(), this, desc);
        marker->SetClientMarkerType(CLIENT_TYPE_POI);
        m_layoutMarkers.Add(marker);
        NotifyAdded(marker);
    }
}

void CContext::OnPlayerReady() {
    const MissionClient::CContext* mission = MissionClientContext();
    const void* currentMap = MissionCliGetMapDef();
    if (currentMap && MissionMapDefGetType(currentMap) != 4)
        if (const void* continent = MapLayoutGetContinentOfMap(mission->GetMapId()))
            MapLayoutClient::MapLayoutForEachMap(continent, [this](const void* layoutMap) { AddLayoutPoiMarkers(layoutMap, nullptr); });
    if (!m_poiRegistered)
        if (PointOfInterestClient::CContext* pois = PoiClientContext()) {
            pois->AddListener(&m_poiListener);
            m_pois = pois;
            m_poiRegistered = true;
        }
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
    if (const void* layoutMap = mapId ? MapLayoutFindMap(mapId, nullptr) : nullptr)
        m_owner->AddLayoutPoiMarkers(layoutMap, poiDef);
}

bool CContext::IsOnCurrentMap(const CMarker* marker) {
    const uint32_t type = marker->GetMarkerType();
    if (type == MARKER_TYPE_POI || type == MARKER_TYPE_RES_SHRINE || type == MARKER_TYPE_POI_KIND) {
        const void* poiDef = marker->GetContentId() ? ContentContext()->GetPointOfInterestDef(marker->GetContentId())
                                                    : nullptr;
        const MissionClient::CContext* mission = MissionClientContext();
        if (poiDef)
            return mission && PointOfInterestClient::PoiDefGetMapId(poiDef) == mission->GetMapId();
    }
    return marker->IsAgentMarker();
}

}  // namespace MarkerClient

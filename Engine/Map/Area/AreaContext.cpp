/*
 * Owns the areas of a map and answers which one holds a position. Each area is held twice, in the
 * m_areas list, searched by id, and in a box tree of bounds, searched by position, so AddArea and
 * RemoveArea change both. FindAreaAt takes its candidates from the tree and lets the area's own
 * test decide. LoadAreas turns file records into AreaDesc values, drops those that fail the checks
 * and passes the rest to AddArea. AreaContextCopy works between two pack files and touches no
 * context.
 */
#include "Engine/Map/Area/AreaContext.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"

namespace {

constexpr float AREA_WORLD_MIN[3] = {-60000.0f, -60000.0f, -60000.0f};
constexpr float AREA_WORLD_MAX[3] = {60000.0f, 60000.0f, 60000.0f};
// Half size of the box around a queried position.
constexpr float AREA_QUERY_HALF = 10.0f;

bool IsFinite(const float (&v)[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

Coord3f ToCoord(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

// The description of one file record; false (logged) when the record cannot make an area.
bool AreaDescFromRecord(const PackMapAreaV4& src, AreaDesc* desc) {
    // A failed check further down returns with desc partly filled, so the caller must discard it;
    // LoadAreas uses a new desc for each record.
    desc->type = src.type;
    desc->floor = src.floor;
    desc->flags = src.flags;
    if (src.type == AREA_TYPE_POLYGON) {
        const PackMapAreaPolygonV4 polygon = src.polygon;
        DATA_CHECK(std::isfinite(polygon.height), false, "area: height not finite");
        for (uint32_t i = 0; i < polygon.pointCount; ++i) {
            float point[3];
            // Copied as bytes, so the point needs no particular alignment within the file data.
            std::memcpy(point, polygon.points[i], sizeof(point));
            DATA_CHECK(IsFinite(point), false, "area: point %u not finite", i);
            desc->points.Add(ToCoord(point));
        }
        desc->height = polygon.height;
        return true;
    }
    DATA_CHECK(src.type == AREA_TYPE_VOLUME, false, "area: unknown type %u", static_cast<unsigned>(src.type));
    PackMapAreaVolumeV4 volume;
    std::memcpy(&volume, &src.volume, sizeof(volume));
    DATA_CHECK(IsFinite(volume.position) && IsFinite(volume.extents), false, "area: volume not finite");
    desc->position = ToCoord(volume.position);
    desc->extents = ToCoord(volume.extents);
    desc->interior = ToCoord(volume.pointInterior);
    desc->exterior = ToCoord(volume.pointExterior);
    for (uint32_t i = 0; i < volume.portalCount; ++i) {
        PackMapAreaPortalV4 portal;
        std::memcpy(&portal, &volume.portals[i], sizeof(portal));
        desc->portals.Add({ToCoord(portal.position), ToCoord(portal.rotation), ToCoord(portal.extents)});
    }
    return true;
}

}  // namespace

CAreaContext::CAreaContext() : m_tree(AREA_WORLD_MIN, AREA_WORLD_MAX) {}

CAreaContext::~CAreaContext() {
    for (CAreaInst* area : m_areas) {
        // The tree holds bare pointers to the areas, and the handle lives inside the area, so the
        // entry goes before the area is deleted.
        m_tree.Remove(area->m_handle);
        MemDelete(area);
    }
}

CAreaInst* CAreaContext::Find(uint64_t id) const {
    for (CAreaInst* area : m_areas)
        if (area->GetId() == id)
            return area;
    return nullptr;
}

uint64_t CAreaContext::AddArea(const AreaDesc& desc, uint64_t id) {
    // At most one area may carry the all-ones id. Other ids are not checked: if one repeats, Find
    // returns the area that was added first.
    ASSERTMSG(id != AREA_ID_INVALID || !Find(id), "id != AREA_ID_INVALID || m_areas.Find(id) == NULL");
    if (desc.type != AREA_TYPE_POLYGON && desc.type != AREA_TYPE_VOLUME)
        ASSERT_NO_VALID_CASE(desc.type);
    CAreaInst* area = MemNew<CAreaInst>(MemCategoryGetMapAssets(), id, desc);
    // The bounds are taken once, at insertion. The handle is kept on the area because it is needed
    // later to take the entry out of the tree.
    area->m_handle = m_tree.Insert(area, area->GetBounds());
    m_areas.Add(area);
    return id;
}

void CAreaContext::RemoveArea(uint64_t id) {
    CAreaInst* area = Find(id);
    ASSERTMSG(area != nullptr, "area != NULL");
    m_tree.Remove(area->m_handle);
    for (unsigned i = 0; i < m_areas.Count(); ++i) {
        if (m_areas[i] == area) {
            m_areas.RemoveAt(i);
            break;
        }
    }
    MemDelete(area);
}

uint64_t CAreaContext::FindAreaAt(const Coord3f& position, uint32_t allowed, uint32_t excluded) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return AREA_ID_INVALID;
    // The box only narrows the search: x = 100 looks at 90 to 110. Polygons ignore z in their own
    // test, so for them height counts only here, through the bounds.
    const BoxTreeBox box = {
        {position.x - AREA_QUERY_HALF, position.y - AREA_QUERY_HALF, position.z - AREA_QUERY_HALF},
        {position.x + AREA_QUERY_HALF, position.y + AREA_QUERY_HALF, position.z + AREA_QUERY_HALF}};
    m_tree.Query(box, nullptr, nullptr);
    for (void* item : m_tree.Results()) {
        const auto* area = static_cast<const CAreaInst*>(item);
        // An area passes when it has no flag outside allowed and none inside excluded. With
        // allowed 0xFFFFFFFD, flags 2 fails, since 2 & ~0xFFFFFFFD is 2, while flags 5 passes.
        const uint32_t flags = area->GetFlags();
        if ((flags & ~allowed) == 0 && (flags & excluded) == 0 && area->ContainsPoint(position))
            return area->GetId();
    }
    return AREA_ID_INVALID;
}

void CAreaContext::GetAreaDescs(TArray<AreaDesc>* out) const {
    for (const CAreaInst* area : m_areas)
        area->GetAreaDesc(&out->New());
}

void CAreaContext::GetAreaDescById(uint64_t id, AreaDesc* out) const {
    const CAreaInst* area = Find(id);
    ASSERTMSG(area != nullptr, "area != NULL");
    area->GetAreaDesc(out);
}

void CAreaContext::GetAreaIds(TArray<uint64_t>* out) const {
    for (const CAreaInst* area : m_areas)
        out->Add(area->GetId());
}

void CAreaContext::LoadAreas(unsigned mapType, IPackFile* pack) {
    (void)mapType;
    const auto* chunk = static_cast<const PackMapAreasV4*>(
        MapLockChunk(pack, MAP_CHUNK_AREA, MAP_AREA_VERSION, sizeof(PackMapAreasV4)));
    if (!chunk)
        return;
    // Tool data is not used at run time: a count that does not pair up is
    // only reported.
    (void)DATA_CHECK_OK(chunk->areaToolCount == 0 || chunk->areaToolCount == chunk->areaCount,
                        "area: %u tool records for %u areas", chunk->areaToolCount, chunk->areaCount);
    for (uint32_t i = 0; i < chunk->areaCount; ++i) {
        PackMapAreaV4 record;
        std::memcpy(&record, &chunk->areas[i], sizeof(record));
        AreaDesc desc;
        if (!AreaDescFromRecord(record, &desc))
            continue;
        // Of several records with the all-ones token the first becomes an area and the later ones
        // are skipped, which keeps AddArea's assertion from firing on file data.
        if (!DATA_CHECK_OK(record.token != AREA_ID_INVALID || !Find(record.token), "area: second area %u with no id",
                           i))
            continue;
        AddArea(desc, record.token);
    }
    pack->UnlockChunk(MAP_CHUNK_AREA);
}

IMapModule* AreaContextLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    CAreaContext* areas = MemNew<CAreaContext>(MemCategoryGetMapAssets());
    // Without a pack the module still exists, just with no areas, and AddArea can fill it.
    if (pack)
        areas->LoadAreas(map->GetMapType(), pack);
    return areas;
}

bool AreaContextCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    const auto* chunk = static_cast<const PackMapAreasV4*>(
        MapLockChunk(source, MAP_CHUNK_AREA, MAP_AREA_VERSION, sizeof(PackMapAreasV4)));
    // A source without the chunk counts as success; nothing is written to the destination.
    if (!chunk)
        return true;
    PackMapAreasV4 copy;
    // The copy is shallow: its area pointer still leads into the source chunk, which must stay
    // locked until WriteChunk has returned.
    std::memcpy(&copy, chunk, sizeof(copy));
    copy.areaToolCount = 0;
    copy.areaTools = nullptr;
    destination->WriteChunk(MAP_CHUNK_AREA, MAP_AREA_VERSION, PACK_MAP_AREAS_V4, &copy);
    source->UnlockChunk(MAP_CHUNK_AREA);
    return true;
}

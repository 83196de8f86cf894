/*
 * Reads a map's interest points from the mission chunk into an array the module owns, and hands
 * out copies of them by index. MapMissionLoad makes the module and, given a pack, has Load lock
 * the chunk, copy each record and its text into m_points and unlock it, so the points hold no
 * pointers into the pack. MapMissionCopy is a separate path that carries the chunk from one pack
 * to another without making a module.
 */
#include "Engine/Map/MapMission.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"

namespace {

// Pack strings may sit at odd addresses: copied unit by unit.
void CopyDescription(const char16_t* from, char16_t (&to)[MAP_INTEREST_POINT_DESCRIPTION_CHARS]) {
    static constexpr char16_t OLD_POINT[] = u"Old Point";
    if (!from) {
        std::memcpy(to, OLD_POINT, sizeof(OLD_POINT));
        return;
    }
    unsigned i = 0;
    // Stopping at 127 units leaves room for the terminator written after the loop: a 200-unit
    // string keeps its first 127, an empty one becomes just the zero.
    for (; i + 1 < MAP_INTEREST_POINT_DESCRIPTION_CHARS; ++i) {
        char16_t unit;
        std::memcpy(&unit, reinterpret_cast<const uint8_t*>(from) + 2 * i, sizeof(unit));
        if (!unit)
            break;
        to[i] = unit;
    }
    to[i] = 0;
}

}  // namespace

void CMapMission::GetInterestPoint(unsigned index, MapInterestPoint* out) const {
    ASSERTMSG(index < m_points.Count(), "index < m_count");
    ASSERT(out);
    *out = m_points[index];
}

void CMapMission::Load(IPackFile* pack) {
    const auto* chunk =
        static_cast<const PackMapMission*>(MapLockChunk(pack, MAP_CHUNK_MSN, MAP_MSN_VERSION, sizeof(PackMapMission)));
    if (!chunk)
        return;
    for (uint32_t i = 0; i < chunk->interestPointCount; ++i) {
        PackMapInterestPoint src;
        std::memcpy(&src, &chunk->interestPoint[i], sizeof(src));
        MapInterestPoint& point = m_points.New();
        point.position = {src.position[0], src.position[1], src.position[2]};
        point.forward = {src.forward[0], src.forward[1], src.forward[2]};
        CopyDescription(src.description, point.description);
    }
    pack->UnlockChunk(MAP_CHUNK_MSN);
}

IMapModule* MapMissionLoad(CMap*, const MapModuleLoadArgs&, IPackFile* pack) {
    CMapMission* mission = MemNew<CMapMission>(MemCategoryGetMapAssets());
    // Without a pack the module is still returned, holding no points.
    if (pack)
        mission->Load(pack);
    return mission;
}

bool MapMissionCopy(const uint32_t*, IPackFile* source, IPackFile* destination) {
    const void* chunk = MapLockChunk(source, MAP_CHUNK_MSN, MAP_MSN_VERSION, sizeof(PackMapMission));
    if (!chunk)
        return false;
    // The source chunk stays locked until the write has read from it.
    destination->WriteChunk(MAP_CHUNK_MSN, MAP_MSN_VERSION, PACK_MAP_MISSION_V2, chunk);
    source->UnlockChunk(MAP_CHUNK_MSN);
    return true;
}

/*
 * Loads a map's parameters from the pack's 'parm' chunk, or derives a centred default rectangle
 * from the requested dimensions when there is no pack. MapParamsLoad chooses between the two and
 * hands back the finished module. Each path fills a local and a world rectangle; only the pack
 * path sends the world one through MapRectPlace. MapParamsCopy carries the chunk from one pack to
 * another without building a module.
 */
#include "Engine/Map/MapParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"

// Works in place, so the corners are copied out before the rectangle is overwritten. All four are
// needed because a rotation can make any of them the extreme: under x' = -y, y' = x, {0, 0, 10,
// 20} becomes {-20, 0, 0, 10}.
void MapRectPlace(const Matrix43& transform, MapRect* rect) {
    ASSERT(rect);
    const float xs[4] = {rect->x0, rect->x0, rect->x1, rect->x1};
    const float ys[4] = {rect->y0, rect->y1, rect->y1, rect->y0};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const float x = transform.m[0][0] * xs[i] + transform.m[0][1] * ys[i] + transform.m[0][3];
        const float y = transform.m[1][0] * xs[i] + transform.m[1][1] * ys[i] + transform.m[1][3];
        // The first corner seeds the bounds; starting from the zeros above would stretch a
        // rectangle that does not contain the origin.
        minX = i ? std::min(minX, x) : x;
        maxX = i ? std::max(maxX, x) : x;
        minY = i ? std::min(minY, y) : y;
        maxY = i ? std::max(maxY, y) : y;
    }
    *rect = {std::nearbyint(minX), std::nearbyint(minY), std::nearbyint(maxX), std::nearbyint(maxY)};
}

bool CMapParams::Load(const Matrix43& transform, IPackFile* pack) {
    const auto* param = static_cast<const MapParam*>(MapLockChunk(pack, MAP_CHUNK_PARM, MAP_PARM_VERSION, sizeof(MapParam)));
    if (!param) {
        DataCheckFailed(__FILE__, __LINE__, "map: no 'parm' chunk");
        return false;
    }
    // Everything is copied out while the chunk is locked, since param is not to be used after
    // UnlockChunk.
    m_fileRect = {param->rect[0], param->rect[1], param->rect[2], param->rect[3]};
    m_worldRect = m_fileRect;
    m_flags = param->flags;
    std::memcpy(m_guid, param->guid, sizeof(m_guid));
    pack->UnlockChunk(MAP_CHUNK_PARM);
    MapRectPlace(transform, &m_worldRect);
    return true;
}

bool CMapParams::LoadDefault(const float dims[2]) {
    const float cx = std::nearbyint(dims[0] / CHUNK_DIMS);
    const float cy = std::nearbyint(dims[1] / CHUNK_DIMS);
    ASSERTMSG(cx * CHUNK_DIMS == dims[0], "chunkDims.x * CHUNK_DIMS == dims.x");
    ASSERTMSG(cy * CHUNK_DIMS == dims[1], "chunkDims.y * CHUNK_DIMS == dims.y");
    const int chunksX = static_cast<int>(cx);
    const int chunksY = static_cast<int>(cy);
    // Integer halving puts the extra chunk of an odd count on the positive side: 5 chunks run from
    // -2 * 3072 = -6144 to 3 * 3072 = 9216.
    m_fileRect = {-static_cast<float>(chunksX / 2) * CHUNK_DIMS, -static_cast<float>(chunksY / 2) * CHUNK_DIMS,
                  static_cast<float>(chunksX - chunksX / 2) * CHUNK_DIMS,
                  static_cast<float>(chunksY - chunksY / 2) * CHUNK_DIMS};
    m_worldRect = m_fileRect;
    return true;
}

IMapModule* MapParamsLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    CMapParams* params = MemNew<CMapParams>(MemCategoryGetMapAssets());
    const bool loaded = pack ? params->Load(map->GetTransform(), pack) : params->LoadDefault(args.dims);
    // A failed load deletes the module here, so a null result leaves the caller nothing to free.
    if (!loaded) {
        MemDelete(params);
        return nullptr;
    }
    return params;
}

bool MapParamsCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    const void* data = MapLockChunk(source, MAP_CHUNK_PARM, MAP_PARM_VERSION, sizeof(MapParam));
    if (!data)
        return false;
    // The write reads straight from the locked chunk, so the source is unlocked only afterwards.
    destination->WriteChunk(MAP_CHUNK_PARM, MAP_PARM_VERSION, MAP_PARAM_V0, data);
    source->UnlockChunk(MAP_CHUNK_PARM);
    return true;
}

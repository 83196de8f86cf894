/*
 * Owns the terrain client's drawable chunk records and keeps their neighbour links, render handles
 * and texture animation. Create fills a grid cell from the head of the free list, or with a new
 * record when the list is empty, and InitRecord resets it; Destroy releases the handles and
 * appends the record to the tail. A record is thus in one cell or on the free list. Destroy leaves
 * the neighbours' pointers alone, so UnlinkNeighbours has to run first, while the cell still holds
 * the record.
 */
#include "Engine/Map/TerrainClient/TrnChunk.h"

#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

void TrnChunkReleaseGeometry(void** geometry) {
    if (*geometry && MapHooksGet().terrainGeometryRelease) MapHooksGet().terrainGeometryRelease(*geometry);
    *geometry = nullptr;
}

void TrnChunkReleaseHandle(void** handle) {
    if (*handle && MapHooksGet().terrainHandleRelease) MapHooksGet().terrainHandleRelease(*handle);
    *handle = nullptr;
}

void TrnChunkCopyFlag(CTrnChunk* chunk, uint32_t to) {
    if (chunk->FlagTest(CHUNK_FLAG_FULL_INDEX_BUFFER)) chunk->FlagSet(to);
    else chunk->FlagClear(to);
}

// The velocities are copied out of uv because TrnChunkBounceScale flips their sign per record,
// while m_uv keeps the given speeds. The matrix starts at scale 1 and translation 0 and carries
// the animation from frame to frame.
void TrnChunkInitAnimation(CTrnChunk* chunk, const TrnUvData& uv) {
    chunk->m_uv = uv;
    chunk->m_scaleVelocity[0] = uv.scaleSpeed[0];
    chunk->m_scaleVelocity[1] = uv.scaleSpeed[1];
    chunk->m_rotationStep = MathQuaternionFromAxisAngle({0, 0, -1}, uv.rotation);
    chunk->m_texTransform.SetIdentity();
}

// One axis of the scale: past either end of the range the velocity turns.
float TrnChunkBounceScale(float scale, const float range[2], float* velocity, float dt) {
    const float next = scale + *velocity * dt;
    // With scale 1.9, velocity 0.5, dt 0.4 and range {1, 2}, next is 2.1: the velocity becomes
    // -0.5 and the clamp returns 2, so the next such frame gives 1.8. Landing exactly on an end
    // does not turn it.
    if (next < range[0] || next > range[1]) *velocity = -*velocity;
    return fmaxf(range[0], fminf(range[1], next));
}

}  // namespace

void TrnChunkSetGeometry(CTrnChunk* chunk, void* geometry) {
    // A destructed record sits on the free list with its handles released, and InitRecord does not
    // clear handles, so one stored now would survive into the record's next use.
    ASSERTMSG(!chunk->FlagTest(CHUNK_FLAG_DESTRUCTED), "!FlagTest(CHUNK_FLAG_DESTRUCTED)");
    TrnChunkReleaseGeometry(&chunk->m_geometry);
    chunk->m_geometry = geometry;
    TrnChunkCopyFlag(chunk, CHUNK_FLAG_GEOMETRY_FULL);
}

void TrnChunkSetMaterial(CTrnChunk* chunk, void* material, void* fader) {
    ASSERTMSG(!chunk->FlagTest(CHUNK_FLAG_DESTRUCTED), "!FlagTest(CHUNK_FLAG_DESTRUCTED)");
    TrnChunkReleaseHandle(&chunk->m_material);
    TrnChunkReleaseHandle(&chunk->m_fader);
    chunk->m_material = material;
    chunk->m_fader = fader;
    TrnChunkCopyFlag(chunk, CHUNK_FLAG_MATERIAL_FULL);
}

void TrnChunkReleaseHandles(CTrnChunk* chunk) {
    TrnChunkReleaseHandle(&chunk->m_faderModel);
    TrnChunkReleaseHandle(&chunk->m_model);
    TrnChunkReleaseGeometry(&chunk->m_geometry);
    TrnChunkReleaseGeometry(&chunk->m_modelGeometry);
    for (void** handle : {&chunk->m_material, &chunk->m_fader, &chunk->m_modelMaterial, &chunk->m_modelFader}) {
        TrnChunkReleaseHandle(handle);
    }
}

void TrnChunkAnimate(CTrnChunk* chunk, float dt) {
    Coord3f scale, translation;
    Quaternion rotation;
    MathMatrixDecompose(chunk->m_texTransform, &scale, &translation, &rotation);
    scale.x = TrnChunkBounceScale(scale.x, chunk->m_uv.xScaleRange, &chunk->m_scaleVelocity[0], dt);
    scale.y = TrnChunkBounceScale(scale.y, chunk->m_uv.yScaleRange, &chunk->m_scaleVelocity[1], dt);
    // fmodf keeps the sign, so negative speeds wrap between -1 and 0: -0.9 - 0.3 gives -0.2, while
    // 0.9 + 0.3 gives 0.2.
    translation.x = fmodf(translation.x + chunk->m_uv.translation[0] * dt, 1.0f);
    translation.y = fmodf(translation.y + chunk->m_uv.translation[1] * dt, 1.0f);
    // The rotation steps once a frame, whatever the frame's length.
    rotation = MathQuaternionMultiply(rotation, chunk->m_rotationStep);
    MathMatrixFromQuaternion(&chunk->m_texTransform, rotation, scale, translation);
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.terrainModelSetTextureTransform) return;
    const Matrix43& m = chunk->m_texTransform;
    const float rows[8] = {m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3], m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]};
    for (void* model : {chunk->m_model, chunk->m_faderModel}) {
        if (model) hooks.terrainModelSetTextureTransform(model, TRN_TEXTURE_TRANSFORM_INDEX, rows);
    }
}

CTrnChunkMgr::~CTrnChunkMgr() {
    for (CTrnChunk* chunk : m_grid) {
        if (!chunk) continue;
        TrnChunkReleaseHandles(chunk);
        MemDelete(chunk);
    }
    while (m_freeHead) {
        CTrnChunk* next = m_freeHead->m_freeNext;
        MemDelete(m_freeHead);
        m_freeHead = next;
    }
}

// Has to come before the first Create, since the cells are nulled without releasing records. The
// division truncates: 65 vertices across make 2 chunks of 32.
void CTrnChunkMgr::Init(Coord2u vertDims, float mapX0, float mapY1) {
    m_gridDims = {vertDims.x / CHUNK_CELLS, vertDims.y / CHUNK_CELLS};
    m_x0 = mapX0;
    m_y1 = mapY1;
    m_grid.SetCount(m_gridDims.x * m_gridDims.y);
    for (CTrnChunk*& cell : m_grid) cell = nullptr;
}

CTrnChunk* CTrnChunkMgr::Get(Coord2u coord) const {
    ASSERTMSG(coord.x < m_gridDims.x, "coord.x < m_gridDims.x");
    ASSERTMSG(coord.y < m_gridDims.y, "coord.y < m_gridDims.y");
    return m_grid[coord.y * m_gridDims.x + coord.x];
}

void CTrnChunkMgr::InitRecord(CTrnChunk* chunk, Coord2u coord, const TrnUvData& uv) {
    TrnChunkInitAnimation(chunk, uv);
    chunk->m_coord = {int(coord.x), int(coord.y)};
    // Rows run down from the top edge, so y falls as coord.y grows: with the corner at (0, 6144),
    // chunk (2, 1) starts at (6144, 3072).
    chunk->m_pos = {m_x0 + float(coord.x) * TRN_CHUNK_WORLD, m_y1 - float(coord.y) * TRN_CHUNK_WORLD};
    for (CTrnChunk*& n : chunk->m_neighbour) n = nullptr;
    chunk->m_distance = 0;
    chunk->m_boxes[0].Reset();
    chunk->m_boxes[1].Reset();
    chunk->m_current = &chunk->m_boxes[0];
    chunk->m_previous = &chunk->m_boxes[1];
    chunk->m_drawn = chunk->m_current;
    // Assigned rather than or-ed in, which also drops the DESTRUCTED bit a recycled record still
    // carries.
    chunk->m_flags = CHUNK_FLAGS_INITIAL;
    chunk->m_edgeMask = 0;
    for (TArray<uint16_t>& edge : chunk->m_edge) edge.Clear();
    chunk->m_splitsToBeSent = 0;
    chunk->m_incoming = 0;
    chunk->m_heights = nullptr;
    chunk->m_triangleCount = 0;
    chunk->m_indices.Clear();
    chunk->m_freeNext = nullptr;
}

CTrnChunk* CTrnChunkMgr::Create(Coord2u coord, const TrnUvData& uv) {
    CTrnChunk*& cell = m_grid[coord.y * m_gridDims.x + coord.x];
    if (Get(coord)) return cell;
    CTrnChunk* chunk = m_freeHead;
    if (chunk) {
        ASSERTMSG(chunk->FlagTest(CHUNK_FLAG_DESTRUCTED), "chunk->FlagTest(CHUNK_FLAG_DESTRUCTED)");
        m_freeHead = chunk->m_freeNext;
        // A tail left on the record just taken would make the next Destroy append behind a record
        // in use, out of reach of m_freeHead.
        if (!m_freeHead) m_freeTail = nullptr;
    } else {
        chunk = MemNew<CTrnChunk>(MemCategoryGetTerrainAssets());
    }
    InitRecord(chunk, coord, uv);
    cell = chunk;
    return chunk;
}

void CTrnChunkMgr::Destroy(Coord2u coord) {
    CTrnChunk*& cell = m_grid[coord.y * m_gridDims.x + coord.x];
    CTrnChunk* chunk = Get(coord);
    ASSERTMSG(chunk, "chunk");
    chunk->m_indices.Clear();
    TrnChunkReleaseHandles(chunk);
    chunk->m_coord = {-1, -1};
    chunk->m_pos = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    // The other flags keep their values, BUILT included, until InitRecord rewrites them, so
    // IsBuilt alone does not tell a free record from a live one.
    chunk->FlagSet(CHUNK_FLAG_DESTRUCTED);
    chunk->m_freeNext = nullptr;
    if (m_freeTail) m_freeTail->m_freeNext = chunk;
    else m_freeHead = chunk;
    m_freeTail = chunk;
    cell = nullptr;
}

namespace {

// Neighbour offsets per direction: west, east, north, south.
constexpr int s_trnChunkDx[DIRECTIONS] = {-1, 1, 0, 0};
constexpr int s_trnChunkDy[DIRECTIONS] = {0, 0, -1, 1};

}  // namespace

void CTrnChunkMgr::LinkNeighbours(Coord2u coord) {
    CTrnChunk* chunk = Get(coord);
    ASSERTMSG(chunk, "chunk");
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        const int nx = int(coord.x) + s_trnChunkDx[d], ny = int(coord.y) + s_trnChunkDy[d];
        chunk->m_neighbour[d] = nullptr;
        if (nx < 0 || ny < 0 || nx >= int(m_gridDims.x) || ny >= int(m_gridDims.y)) continue;
        CTrnChunk* n = Get({unsigned(nx), unsigned(ny)});
        if (!n || !n->IsBuilt()) continue;
        // Directions are paired so that flipping the low bit gives the opposite one: 0 and 1 are
        // west and east, 2 and 3 north and south.
        const unsigned back = d ^ 1;
        chunk->m_neighbour[d] = n;
        n->m_neighbour[back] = chunk;
        // Edge bits: 1 west, 2 east, 4 north, 8 south.
        if (chunk->m_edge[d].Count()) n->m_edgeMask |= uint16_t(1u << back);
        // m_edgeMask marks the sides from which split lists arrive: when the west neighbour (d =
        // 0) has a list in its east slot (back = 1), this chunk gets bit 1.
        if (n->m_edge[back].Count()) chunk->m_edgeMask |= uint16_t(1u << d);
    }
}

void CTrnChunkMgr::UnlinkNeighbours(Coord2u coord) {
    CTrnChunk* chunk = Get(coord);
    if (!chunk) return;
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        CTrnChunk* n = chunk->m_neighbour[d];
        if (!n || !n->IsBuilt()) continue;
        n->m_neighbour[d ^ 1] = nullptr;
        n->m_edgeMask &= uint16_t(~(1u << (d ^ 1)));
        chunk->m_neighbour[d] = nullptr;
    }
}

// The choice is stored even without a hook, and GetModelLayerHigh reports it; a model created
// afterwards is not touched by this call.
void CTrnChunkMgr::SetModelLayer(bool high) {
    m_layerHigh = high;
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.terrainModelSetRenderLevel) return;
    for (CTrnChunk* chunk : m_grid) {
        if (chunk && chunk->m_model) {
            hooks.terrainModelSetRenderLevel(chunk->m_model, high ? TRN_RENDER_LEVEL_HIGH : TRN_RENDER_LEVEL_LOW);
        }
    }
}

#include "Engine/Map/TerrainClient/TrnChunk.h"

#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

void TrnChunkSetGeometry(CTrnChunk* chunk, void* geometry) {
    ASSERTMSG(!chunk->FlagTest(CHUNK_FLAG_DESTRUCTED), "!FlagTest(CHUNK_FLAG_DESTRUCTED)");
    if (chunk->m_geometry && MapHooksGet().terrainGeometryRelease) MapHooksGet().terrainGeometryRelease(chunk->m_geometry);
    chunk->m_geometry = geometry;
    if (chunk->FlagTest(CHUNK_FLAG_FULL_INDEX_BUFFER)) chunk->FlagSet(CHUNK_FLAG_GEOMETRY_FULL);
    else chunk->FlagClear(CHUNK_FLAG_GEOMETRY_FULL);
}

CTrnChunkMgr::~CTrnChunkMgr() {
    for (CTrnChunk* chunk : m_grid) {
        if (!chunk) continue;
        TrnChunkSetGeometry(chunk, nullptr);
        MemDelete(chunk);
    }
    while (m_freeHead) {
        CTrnChunk* next = m_freeHead->m_freeNext;
        MemDelete(m_freeHead);
        m_freeHead = next;
    }
}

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

void CTrnChunkMgr::InitRecord(CTrnChunk* chunk, Coord2u coord) {
    chunk->m_coord = {int(coord.x), int(coord.y)};
    chunk->m_pos = {m_x0 + float(coord.x) * TRN_CHUNK_WORLD, m_y1 - float(coord.y) * TRN_CHUNK_WORLD};
    for (CTrnChunk*& n : chunk->m_neighbour) n = nullptr;
    chunk->m_distance = 0;
    chunk->m_boxes[0].Reset();
    chunk->m_boxes[1].Reset();
    chunk->m_current = &chunk->m_boxes[0];
    chunk->m_previous = &chunk->m_boxes[1];
    chunk->m_drawn = chunk->m_current;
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

CTrnChunk* CTrnChunkMgr::Create(Coord2u coord) {
    CTrnChunk*& cell = m_grid[coord.y * m_gridDims.x + coord.x];
    if (Get(coord)) return cell;
    CTrnChunk* chunk = m_freeHead;
    if (chunk) {
        ASSERTMSG(chunk->FlagTest(CHUNK_FLAG_DESTRUCTED), "chunk->FlagTest(CHUNK_FLAG_DESTRUCTED)");
        m_freeHead = chunk->m_freeNext;
        if (!m_freeHead) m_freeTail = nullptr;
    } else {
        chunk = MemNew<CTrnChunk>(MemCategoryGetTerrainAssets());
    }
    InitRecord(chunk, coord);
    cell = chunk;
    return chunk;
}

void CTrnChunkMgr::Destroy(Coord2u coord) {
    CTrnChunk*& cell = m_grid[coord.y * m_gridDims.x + coord.x];
    CTrnChunk* chunk = Get(coord);
    ASSERTMSG(chunk, "chunk");
    chunk->m_indices.Clear();
    TrnChunkSetGeometry(chunk, nullptr);
    chunk->m_coord = {-1, -1};
    chunk->m_pos = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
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
        const unsigned back = d ^ 1;
        chunk->m_neighbour[d] = n;
        n->m_neighbour[back] = chunk;
        // Edge bits: 1 west, 2 east, 4 north, 8 south.
        if (chunk->m_edge[d].Count()) n->m_edgeMask |= uint16_t(1u << back);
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

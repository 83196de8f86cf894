// Iterators over the heights of pinned terrain chunks.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

CTrnVertexIter::CTrnVertexIter(const TrnPinView& view, const TrnVertexRect& rect)
    : m_view(view), m_rect(rect), m_vertex{rect.x0, rect.y0} {}

// Walks the rectangle row by row. Only x is compared with the rectangle, so y runs on past y1 and
// the caller has to stop.
void CTrnVertexIter::Next() {
    if (++m_vertex.x < m_rect.x1)
        return;
    m_vertex.x = m_rect.x0;
    ++m_vertex.y;
}

bool CTrnVertexIter::GetHeight(float* height) const {
    const Coord2u dims = m_view.chunkDims;
    // A vertex on the far edge has no chunk of its own and is read from the last one. With 32
    // tiles to a chunk and two chunks across, vertex 64 gives 64 / 32 = 2, is clamped to chunk 1
    // and becomes its local column 32.
    const unsigned cx = std::min(m_vertex.x / MAP_CHUNK_SIZE, dims.x - 1);
    const unsigned cy = std::min(m_vertex.y / MAP_CHUNK_SIZE, dims.y - 1);
    const float* p = m_view.heights[dims.x * cy + cx];
    if (!p)
        return false;
    *height = p[TRN_CHUNK_STRIDE * (m_vertex.y - MAP_CHUNK_SIZE * cy) + (m_vertex.x - MAP_CHUNK_SIZE * cx)];
    return true;
}

CTrnChunkIter::CTrnChunkIter(const TrnPinView& view, Coord2u chunk)
    : m_chunk(chunk), m_rowStart(view.heights[view.chunkDims.x * chunk.y + chunk.x]), m_current(m_rowStart) {}

void CTrnChunkIter::Next() {
    // The last local vertex is included. The stride is added to the row's start, not to the
    // current pointer, so the border entries between rows are skipped.
    if (++m_local.x <= MAP_CHUNK_SIZE_VERTS_LAST) {
        ++m_current;
        return;
    }
    m_local.x = 0;
    ++m_local.y;
    m_rowStart += TRN_CHUNK_STRIDE;
    m_current = m_rowStart;
}

CTrnVertexIter CTrnTerrain::GetVertexIter(const TrnVertexRect& rect) const {
    // x1 is exclusive, so one more than the dimension still admits the far edge's vertices.
    ASSERTMSG(rect.x1 <= m_vertDims.x + 1, "rect.x1 <= m_dims.x + 1");
    ASSERTMSG(rect.y1 <= m_vertDims.y + 1, "rect.y1 <= m_dims.y + 1");
    ASSERTMSG(rect.x0 <= rect.x1, "rect.x0 <= rect.x1");
    ASSERTMSG(rect.y0 <= rect.y1, "rect.y0 <= rect.y1");
    return CTrnVertexIter(GetPinView(), rect);
}

CTrnChunkIter CTrnTerrain::GetChunkIter(Coord2u chunk) const {
    ASSERTMSG(chunk.x < m_chunkDims.x, "chunkCoord.x < m_gridDims.x");
    ASSERTMSG(chunk.y < m_chunkDims.y, "chunkCoord.y < m_gridDims.y");
    // A chunk can be pinned and yet have no heights, so both are checked.
    ASSERTMSG(IsPinned(chunk) && m_heightPtrs[ChunkIndex(chunk)], "IsPinned(chunkCoord)");
    return CTrnChunkIter(GetPinView(), chunk);
}

#pragma once
// The terrain: the map's ground as one regular height field of 96-unit
// tiles, kept as 32 x 32-tile chunks whose heights are in memory while
// pinned. Vertex (column c, row r) lies at world (x0 + 96 c, y1 - 96 r) of
// the terrain's rectangle: columns grow with x, rows grow from the top edge
// y1 toward y0. Each tile is two triangles split along the diagonal from
// (c + 1, r) to (c, r + 1). Terrains of maps of type 2 with the same GUID
// are shared.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormatTerrain.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQueries.h"

class CBlockContext;
class IPackFile;

constexpr float TRN_TILE_SIZE = 96.0f;
constexpr unsigned MAP_CHUNK_SIZE = 32;  // tiles per chunk side
constexpr float TRN_CHUNK_WORLD = TRN_TILE_SIZE * MAP_CHUNK_SIZE;
constexpr unsigned TRN_VERT_DIMS_MAX = 4096;
constexpr uint64_t TRN_VERTEX_COUNT_MAX = 0x1000000;
constexpr unsigned MAP_TILE_LAYERS = 4;
constexpr unsigned TILE_FLAGS_PER_INDEX = 16;
constexpr float TRN_DEFAULT_HEIGHT = -100.0f;
constexpr float TRN_RAY_LENGTH_MAX = 40000.0f;

// The chunk table's flag bits.
constexpr uint32_t TRN_CHUNK_FLAG_PLAIN_UV = 0x1;       // the file's bit 0 clear
constexpr uint32_t TRN_CHUNK_FLAG_NO_BUILD = 0x2;
constexpr uint32_t TRN_CHUNK_FLAG_ANIMATED = 0x8;

struct TrnChunkEntry {
    uint32_t flags;
    uint16_t surfaceIndices[MAP_TILE_LAYERS];
};

// A vertex rectangle {x0, y0, x1, y1} (pins cover every chunk it touches).
struct TrnVertexRect {
    uint32_t x0, y0, x1, y1;
};

// What the height queries read: per chunk the pointer at local vertex (0, 0)
// of its pinned 35 x 35 block (null while not pinned), row by row.
struct TrnPinView {
    const float* const* heights;
    Coord2u chunkDims;
    MapRect rect;
};

// Walks the heights of the vertices of a rectangle {x0, y0, x1, y1} (upper
// bounds exclusive), row by row from (x0, y0). Vertices on a chunk edge are
// read from the chunk before the edge when it is the terrain's last.
class CTrnVertexIter {
public:
    CTrnVertexIter(const TrnPinView& view, const TrnVertexRect& rect);
    bool IsDone() const { return m_vertex.y >= m_rect.y1 || m_rect.x0 >= m_rect.x1; }
    void Next();
    Coord2u GetVertex() const { return m_vertex; }
    // False over a chunk that is not pinned.
    bool GetHeight(float* height) const;

private:
    TrnPinView m_view;
    TrnVertexRect m_rect;
    Coord2u m_vertex;
};

// Walks the 33 x 33 vertices of one pinned chunk row by row from local (0, 0).
class CTrnChunkIter {
public:
    CTrnChunkIter(const TrnPinView& view, Coord2u chunk);
    bool IsDone() const { return m_local.y > MAP_CHUNK_SIZE_VERTS_LAST; }
    void Next();
    Coord2u GetChunk() const { return m_chunk; }
    Coord2u GetLocal() const { return m_local; }
    float GetHeight() const { return *m_current; }

private:
    static constexpr unsigned MAP_CHUNK_SIZE_VERTS_LAST = 32;
    Coord2u m_chunk;
    const float* m_rowStart;
    const float* m_current;
    Coord2u m_local = {0, 0};
};

class CTrnTerrain final : public IMapTerrain {
public:
    // Maps without a terrain file get a flat terrain over the rectangle.
    static CTrnTerrain* CreateDefault(CMap* map);
    // Null (logged) when the pack has no usable 'trn' chunk.
    static CTrnTerrain* CreateFromPack(CMap* map, IPackFile* pack);

    void Retain();
    // Drops one reference; the last one destroys the terrain (and unshares it).
    void Release();
    unsigned GetRefCount() const;

    Coord2u GetVertDims() const { return m_vertDims; }
    Coord2u GetChunkDims() const { return m_chunkDims; }
    MapRect GetRect() const { return m_rect; }
    float GetSwapDistance() const { return m_swapDistance; }
    uint32_t GetChunkFlags(Coord2u chunk) const;
    bool TestChunkFlags(Coord2u chunk, uint32_t mask) const { return (GetChunkFlags(chunk) & mask) != 0; }
    // The chunk's world box: x, y corners and its {min, max} heights.
    void GetChunkRange(Coord2u chunk, MapRect* box, float* minHeight, float* maxHeight) const;

    // Queries on world positions (mapSpace: already in the map's frame).
    bool GetNearestVertex(const Coord3f& point, uint32_t* column, uint32_t* row) override;
    bool GetNearestVertex(const Coord3f& point, bool mapSpace, Coord2u* coord) const;
    bool GetSurfaceIndex(float x, float y, uint32_t* index) override;
    bool GetHeightAtPoint(const Coord3f& point, float* height) const override;
    bool GetLowestUnderCircle(const Coord3f& centre, float radius, float* height, Coord3f* normal) const;
    // The first ground the ray meets within *distance (capped at
    // TRN_RAY_LENGTH_MAX); on a hit *distance becomes the distance to it.
    bool RayQuery(const Coord3f& origin, const Coord3f& direction, float* distance);

    // Pins.
    void PinRect(const TrnVertexRect& rect);
    void UnpinRect(const TrnVertexRect& rect);
    bool IsPinned(Coord2u chunk) const;
    // Iterators over pinned heights: the vertex rectangle may reach one past
    // the last vertex; the chunk must be pinned.
    CTrnVertexIter GetVertexIter(const TrnVertexRect& rect) const;
    CTrnChunkIter GetChunkIter(Coord2u chunk) const;
    TrnPinView GetPinView() const { return {m_heightPtrs.Data(), m_chunkDims, m_rect}; }
    // World positions into the terrain's space (the map's inverse placement).
    const Matrix43& GetInverseTransform() const { return m_inverse; }

    // Whether heights come from block files, read as chunks are pinned.
    bool IsUsingBlocks() const { return m_usingBlocks; }

    unsigned GetTileLayer(Coord2u vertex) const;
    uint16_t GetSurface(Coord2u chunk, unsigned layer) const;

private:
    friend struct MemAccess;
    CTrnTerrain(CMap* map, Coord2u vertDims, const MapRect& rect);
    static CTrnTerrain* FindShared(const uint8_t key[16]);
    void Unshare();
    ~CTrnTerrain() override;

    bool LoadPack(const PackMapTerrainV14& chunk);
    void SetBlockSource(CBlockContext* blocks);
    // False (logged) when the chunk's heights cannot be read.
    bool ReadChunk(Coord2u chunk, float* dst);
    bool ReadBlockChunk(Coord2u chunk, float* dst);
    // The block that holds a chunk's heights, and whether it is still being read.
    Coord2u ChunkBlock(Coord2u chunk) const;
    bool ChunkAwaitsBlock(Coord2u chunk) const;
    void FillHeights(float height);
    unsigned ChunkIndex(Coord2u chunk) const { return m_chunkDims.x * chunk.y + chunk.x; }
    Coord3f ToMapSpace(const Coord3f& point) const;

    uint8_t m_key[16] = {};
    bool m_shared = false;
    CTrnTerrain* m_nextShared = nullptr;
    unsigned m_refCount = 0;  // under the terrain lock
    Coord2u m_vertDims;
    Coord2u m_chunkDims;
    MapRect m_rect;
    Matrix43 m_transform;
    Matrix43 m_inverse;
    float m_swapDistance = 0;
    const float* m_chunkData = nullptr;  // the file's heights, only while loading
    CBlockContext* m_blockSource = nullptr;
    bool m_usingBlocks = false;
    TArray<uint32_t> m_pinCounts;
    TArray<float*> m_blocks;      // per chunk: the 35 x 35 block, or null
    TArray<float*> m_heightPtrs;  // per chunk: block + 36, or null
    TArray<float> m_ranges;       // per chunk: min, max
    TArray<uint32_t> m_tileFlags;
    TArray<TrnChunkEntry> m_chunkTable;
};

// Vertex dimensions and rectangle of a terrain that covers the map rectangle;
// false when the map is larger than a terrain can be.
bool TrnCreate(const MapRect& mapRect, Coord2u* vertDims, MapRect* terrainRect);

// The chunk's top-left world corner.
void TrnChunkPos(const MapRect& mapRect, Coord2u chunk, Coord2f* pos);
// The nearest vertex (ties to even); false outside the grid.
bool TrnNearestVertex(const MapRect& mapRect, Coord2u chunkDims, float x, float y, Coord2u* coord);
// The smallest height (the highest ground, z grows downward) of the surface
// inside the disk and the mean normal there; each output is optional.
bool TrnLowestUnderCircle(const TrnPinView& view, float cx, float cy, float radius, float* height, Coord3f* normal);

// Rays and segments against the ground. Only triangles the ray enters from
// above count (a ray leaving the ground through a triangle passes it), and
// each chunk whose box the segment misses is skipped without reading its
// heights. Chunks are pinned while their tiles are walked.
//
// The first hit within *distance (capped at TRN_RAY_LENGTH_MAX) at least
// minDistance along; *distance becomes the hit's distance and is left alone
// without a hit.
bool TrnRayQuery(CTrnTerrain* terrain, const Coord3f& origin, const Coord3f& direction, float* distance,
                 float minDistance);
// The first hit on start -> end (world space) at a fraction of at least
// minFraction; *fraction is 0 without a hit.
bool TrnSegmentQuery(CTrnTerrain* terrain, const Coord3f& start, const Coord3f& end, const Coord3f& direction,
                     float* fraction, float minFraction);
// The first hit inside one chunk; start, end and segment (end - start) in the
// terrain's space.
bool TrnChunkSegmentQuery(CTrnTerrain* terrain, Coord2u chunk, const Coord3f& start, const Coord3f& end,
                          const Coord3f& segment, const Coord3f& direction, float minFraction, float* fraction);

IMapModule* TrnTerrainLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
void TrnTerrainUnload(IMapModule* module);
bool TrnTerrainCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);

// The height at (x, y) in map space; false (height 0) outside the rectangle
// or over an unpinned chunk. Inline: callers ask for many points in a row.
inline bool TrnHeightAtPoint(const TrnPinView& view, float x, float y, float* height) {
    // Locals: the stores through height may not be assumed apart from the view.
    const MapRect rect = view.rect;
    const Coord2u dims = view.chunkDims;
    const float* const* heights = view.heights;
    if (!(x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1) || !dims.x || !dims.y) {
        *height = 0;
        return false;
    }
    // Both are non-negative here, so truncation is the floor.
    const float u = (x - rect.x0) / TRN_TILE_SIZE;
    const float v = (rect.y1 - y) / TRN_TILE_SIZE;
    const unsigned maxC = MAP_CHUNK_SIZE * dims.x - 1;
    const unsigned maxR = MAP_CHUNK_SIZE * dims.y - 1;
    // Rounding at the far edges may give one past the last tile.
    const unsigned c = u < static_cast<float>(maxC) ? static_cast<unsigned>(u) : maxC;
    const unsigned r = v < static_cast<float>(maxR) ? static_cast<unsigned>(v) : maxR;
    // c and r lie on the grid, so their chunk does.
    const float* p = heights[dims.x * (r / MAP_CHUNK_SIZE) + c / MAP_CHUNK_SIZE];
    if (!p) {
        *height = 0;
        return false;
    }
    p += TRN_CHUNK_STRIDE * (r % MAP_CHUNK_SIZE) + c % MAP_CHUNK_SIZE;
    const float fx = u - static_cast<float>(c);
    const float fy = v - static_cast<float>(r);
    const float h00 = p[0], h10 = p[1], h01 = p[TRN_CHUNK_STRIDE], h11 = p[TRN_CHUNK_STRIDE + 1];
    // The upper-left triangle, or the lower-right one from the diagonal on.
    *height = fx + fy < 1 ? h00 + (h10 - h00) * fx + (h01 - h00) * fy
                          : h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fy);
    return true;
}

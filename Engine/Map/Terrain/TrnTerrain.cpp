/*
 * Builds a map's terrain, flat or from a packed file, and keeps chunk heights in memory while they
 * are pinned. The first pin of a chunk reads its heights through ReadChunk, from a borrowed array
 * or from the map's blocks, and the last unpin frees them. Point and circle queries convert to map
 * space and pass the pinned heights to free functions, without pinning anything themselves. One
 * lock guards the reference counts and the list of shared terrains, but not the pins. A block
 * source has to be set before LoadPack, which chooses by it whether to read all heights at once.
 */
#include "Engine/Map/Terrain/TrnTerrain.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Format/MapFormat.h"

namespace {

// Guards the shared terrains and every reference count.
constinit CCriticalSection s_terrainLock;
// Head of a list linked through m_nextShared. The list holds no reference of its own; the last
// Release takes a terrain out.
constinit CTrnTerrain* s_sharedHead = nullptr;

// A chunk block's pointer designates local vertex (0, 0): one row and one
// column past the border ring.
constexpr unsigned TRN_BLOCK_ORIGIN = TRN_CHUNK_STRIDE + 1;

// Rounds to the nearest tile and then up to whole chunks: 32.3 gives 32, while 33 gives 64. A size
// that rounds to zero gets 64 tiles, so a terrain is never empty.
unsigned RoundUpDims(float tiles) {
    unsigned dims = static_cast<unsigned>(std::nearbyint(tiles));
    if (dims == 0)
        return 64;
    return (dims + MAP_CHUNK_SIZE - 1) / MAP_CHUNK_SIZE * MAP_CHUNK_SIZE;
}

}  // namespace

// The terrain keeps the map's upper left corner (x0, y1) and grows right and down to whole chunks,
// so it may reach beyond the map's rectangle.
bool TrnCreate(const MapRect& mapRect, Coord2u* vertDims, MapRect* terrainRect) {
    ASSERTMSG(mapRect.x1 - mapRect.x0 >= 0, "mapRect.x1 - mapRect.x0 >= 0");
    ASSERTMSG(mapRect.y1 - mapRect.y0 >= 0, "mapRect.y1 - mapRect.y0 >= 0");
    const float dx = (mapRect.x1 - mapRect.x0) / TRN_TILE_SIZE;
    const float dy = (mapRect.y1 - mapRect.y0) / TRN_TILE_SIZE;
    // A map rectangle from the file may be any size: refuse rather than assert.
    if (!(dx <= TRN_VERT_DIMS_MAX && dy <= TRN_VERT_DIMS_MAX))
        return false;
    vertDims->x = RoundUpDims(dx);
    vertDims->y = RoundUpDims(dy);
    // The first check saw the size before rounding up, so the final dimensions are checked again.
    if (vertDims->x > TRN_VERT_DIMS_MAX || vertDims->y > TRN_VERT_DIMS_MAX)
        return false;
    *terrainRect = {mapRect.x0, mapRect.y1 - TRN_TILE_SIZE * static_cast<float>(vertDims->y),
                    mapRect.x0 + TRN_TILE_SIZE * static_cast<float>(vertDims->x), mapRect.y1};
    return true;
}

CTrnTerrain::CTrnTerrain(CMap* map, Coord2u vertDims, const MapRect& rect)
    : m_vertDims(vertDims), m_chunkDims{vertDims.x / MAP_CHUNK_SIZE, vertDims.y / MAP_CHUNK_SIZE}, m_rect(rect),
      m_transform(map->GetTransform()), m_inverse(map->GetInverseTransform()) {
    std::memcpy(m_key, map->GetParamsGuid(), sizeof(m_key));
    const unsigned chunks = m_chunkDims.x * m_chunkDims.y;
    // These arrays run in parallel by ChunkIndex; m_ranges holds two values per chunk, the low one
    // first.
    m_pinCounts.SetCount(chunks);
    m_blocks.SetCount(chunks);
    m_heightPtrs.SetCount(chunks);
    m_ranges.SetCount(chunks * 2);
    for (unsigned i = 0; i < chunks; ++i) {
        m_pinCounts[i] = 0;
        m_blocks[i] = nullptr;
        m_heightPtrs[i] = nullptr;
        // Until a chunk is read its heights may be anything: a box test
        // against it must not rule the chunk out.
        m_ranges[2 * i] = -std::numeric_limits<float>::infinity();
        m_ranges[2 * i + 1] = std::numeric_limits<float>::infinity();
    }
}

CTrnTerrain::~CTrnTerrain() {
    ASSERTMSG(m_refCount == 0, "m_refCount");
    if (!m_blocks.Count())
        return;
    // Loaded whole: every chunk holds exactly the load's pin.
    for (unsigned i = 0; i < m_blocks.Count(); ++i) {
        // Only chunks that still have heights need freeing. One that was pinned but could not be
        // read has no block.
        if (m_blocks[i]) {
            MemFree(m_blocks[i], __FILE__, __LINE__);
            m_blocks[i] = nullptr;
            m_heightPtrs[i] = nullptr;
            m_pinCounts[i] = 0;
        }
    }
}

void CTrnTerrain::Retain() {
    CCriticalSectionScope scope(s_terrainLock);
    ++m_refCount;
}

unsigned CTrnTerrain::GetRefCount() const {
    CCriticalSectionScope scope(s_terrainLock);
    return m_refCount;
}

// The caller must hold s_terrainLock. Walking the links rather than the terrains lets the head be
// removed like any other entry.
void CTrnTerrain::Unshare() {
    for (CTrnTerrain** link = &s_sharedHead; *link; link = &(*link)->m_nextShared) {
        if (*link == this) {
            *link = m_nextShared;
            break;
        }
    }
    m_shared = false;
}

void CTrnTerrain::Release() {
    {
        CCriticalSectionScope scope(s_terrainLock);
        ASSERTMSG(m_refCount, "m_refCount.count");
        // The count reaches zero and the terrain leaves the list under one hold of the lock.
        // Otherwise FindShared could hand out a terrain that is about to be deleted.
        if (--m_refCount)
            return;
        if (m_shared)
            Unshare();
    }
    // Runs after the lock is given back; the list no longer leads here and no reference is left.
    MemDelete(this);
}

// The caller must hold s_terrainLock and add its reference before letting go, or the terrain found
// could be deleted in between.
CTrnTerrain* CTrnTerrain::FindShared(const uint8_t key[16]) {
    for (CTrnTerrain* terrain = s_sharedHead; terrain; terrain = terrain->m_nextShared)
        if (std::memcmp(terrain->m_key, key, sizeof(terrain->m_key)) == 0)
            return terrain;
    return nullptr;
}

uint32_t CTrnTerrain::GetChunkFlags(Coord2u chunk) const {
    ASSERTMSG(chunk.x < m_chunkDims.x && chunk.y < m_chunkDims.y, "index < m_count");
    // A default terrain has no chunk table and reports no flags.
    return m_chunkTable.Count() ? m_chunkTable[ChunkIndex(chunk)].flags : 0;
}

// The range outlives the pin: UnpinRect frees the heights but leaves these values, so later box
// tests can still reject the chunk.
void CTrnTerrain::GetChunkRange(Coord2u chunk, MapRect* box, float* minHeight, float* maxHeight) const {
    Coord2f pos;
    TrnChunkPos(m_rect, chunk, &pos);
    *box = {pos.x, pos.y - TRN_CHUNK_WORLD, pos.x + TRN_CHUNK_WORLD, pos.y};
    *minHeight = m_ranges[ChunkIndex(chunk) * 2];
    *maxHeight = m_ranges[ChunkIndex(chunk) * 2 + 1];
}

// The matrix's z column is not applied and z passes through as it is, unlike the full transform
// that segment queries use.
Coord3f CTrnTerrain::ToMapSpace(const Coord3f& point) const {
    const Matrix43& m = m_inverse;
    return {m.m[0][0] * point.x + m.m[0][1] * point.y + m.m[0][3],
            m.m[1][0] * point.x + m.m[1][1] * point.y + m.m[1][3], point.z};
}

bool CTrnTerrain::GetNearestVertex(const Coord3f& point, bool mapSpace, Coord2u* coord) const {
    ASSERT(coord);
    const Coord3f p = mapSpace ? point : ToMapSpace(point);
    return TrnNearestVertex(m_rect, m_chunkDims, p.x, p.y, coord);
}

bool CTrnTerrain::GetNearestVertex(const Coord3f& point, uint32_t* column, uint32_t* row) {
    Coord2u coord;
    if (!GetNearestVertex(point, false, &coord))
        return false;
    *column = coord.x;
    *row = coord.y;
    return true;
}

// The chunk under the point must already be pinned by someone; this call does not load it.
bool CTrnTerrain::GetHeightAtPoint(const Coord3f& point, float* height) const {
    const Coord3f p = ToMapSpace(point);
    return TrnHeightAtPoint(GetPinView(), p.x, p.y, height);
}

bool CTrnTerrain::GetLowestUnderCircle(const Coord3f& centre, float radius, float* height, Coord3f* normal) const {
    const Coord3f p = ToMapSpace(centre);
    return TrnLowestUnderCircle(GetPinView(), p.x, p.y, radius, height, normal);
}

unsigned CTrnTerrain::GetTileLayer(Coord2u vertex) const {
    ASSERTMSG(vertex.x <= m_vertDims.x && vertex.y <= m_vertDims.y,
              "vertCoord.x <= m_vertDims.x && vertCoord.y <= m_vertDims.y");
    if (!m_tileFlags.Count())
        return 0;
    // A vertex on the far edge has no tile to its right or below, so it takes the last tile's
    // layer.
    const unsigned c = vertex.x - (vertex.x == m_vertDims.x ? 1 : 0);
    const unsigned r = vertex.y - (vertex.y == m_vertDims.y ? 1 : 0);
    const unsigned index = c + m_vertDims.x * r;
    // Each tile has two bits, lowest first. At 16 tiles to a word, index 35 is in word 2 at place
    // 3, so the word is shifted right by 6.
    return (m_tileFlags[index / TILE_FLAGS_PER_INDEX] >> (2 * (index % TILE_FLAGS_PER_INDEX))) & 3;
}

uint16_t CTrnTerrain::GetSurface(Coord2u chunk, unsigned layer) const {
    ASSERTMSG(layer < MAP_TILE_LAYERS, "layer < MAP_TILE_LAYERS");
    if (!m_chunkTable.Count())
        return 0;
    return m_chunkTable[ChunkIndex(chunk)].surfaceIndices[layer];
}

// The nearest vertex gives both the chunk and the layer, and the chunk's table turns the layer
// into a surface. The z of 0 does not matter, as the map-space x and y do not depend on it.
bool CTrnTerrain::GetSurfaceIndex(float x, float y, uint32_t* index) {
    Coord2u vertex;
    if (!GetNearestVertex({x, y, 0}, false, &vertex)) {
        *index = 0;
        return false;
    }
    Coord2u chunk = {vertex.x / MAP_CHUNK_SIZE, vertex.y / MAP_CHUNK_SIZE};
    // The far edge's vertices belong to the last chunk.
    chunk.x = chunk.x < m_chunkDims.x ? chunk.x : m_chunkDims.x - 1;
    chunk.y = chunk.y < m_chunkDims.y ? chunk.y : m_chunkDims.y - 1;
    *index = GetSurface(chunk, GetTileLayer(vertex));
    return true;
}

// Says nothing about the heights, which may have failed to load or still be awaited.
bool CTrnTerrain::IsPinned(Coord2u chunk) const { return m_pinCounts[ChunkIndex(chunk)] > 0; }

// Fills dst with the whole chunk, border ring included, and records its height range. On failure
// the range keeps its earlier values and the caller must discard dst.
bool CTrnTerrain::ReadChunk(Coord2u chunk, float* dst) {
    if (m_usingBlocks)
        return ReadBlockChunk(chunk, dst);
    ASSERTMSG(m_chunkData, "m_usingBlocks || m_chunkData");
    // The index is widened before the multiplication so that a large terrain does not overflow it.
    const float* src = m_chunkData + static_cast<size_t>(ChunkIndex(chunk)) * TRN_CHUNK_HEIGHTS;
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    for (unsigned i = 0; i < TRN_CHUNK_HEIGHTS; ++i) {
        float value;
        // Copied bytewise because the source may point into a file, where floats need not be
        // aligned.
        std::memcpy(&value, src + i, sizeof(value));
        dst[i] = value;
        // A height that is not a number fails both comparisons and so leaves the range alone.
        low = value < low ? value : low;
        high = value > high ? value : high;
    }
    m_ranges[ChunkIndex(chunk) * 2] = low;
    m_ranges[ChunkIndex(chunk) * 2 + 1] = high;
    return true;
}

Coord2u CTrnTerrain::ChunkBlock(Coord2u chunk) const {
    // Block rows count from the terrain's bottom edge, chunk rows from its top.
    const unsigned rowFromBottom = m_chunkDims.y - 1 - chunk.y;
    // If a block were 4 chunks wide and the terrain 16 rows high, chunk (5, 2) would be row 13
    // from the bottom and lie in block (1, 3).
    return {chunk.x / BLOCK_TERRAIN_CHUNKS, rowFromBottom / BLOCK_TERRAIN_CHUNKS};
}

bool CTrnTerrain::ChunkAwaitsBlock(Coord2u chunk) const {
    if (!m_usingBlocks)
        return false;
    const CBlockRecord* record = m_blockSource->GetRecord(ChunkBlock(chunk));
    // A block with no record is not awaited, so PinRect does not keep retrying a chunk that can
    // never arrive.
    return record && !record->IsLoaded();
}

bool CTrnTerrain::ReadBlockChunk(Coord2u chunk, float* dst) {
    // Block rows count from the terrain's bottom edge, chunk rows from its top.
    const unsigned rowFromBottom = m_chunkDims.y - 1 - chunk.y;
    const Coord2u block = {chunk.x / BLOCK_TERRAIN_CHUNKS, rowFromBottom / BLOCK_TERRAIN_CHUNKS};
    const Coord2u blockDims = m_blockSource->GetBlockDims();
    DATA_CHECK(block.x < blockDims.x && block.y < blockDims.y, false, "trn: chunk [%u, %u] lies in no block",
               chunk.x, chunk.y);
    // Each path below must undo this pin, including the one where the pack is not there yet.
    CBlockRecord* record = m_blockSource->PinBlock(block);
    IPackFile* pack = record->GetPack();
    if (!pack) {
        // Still being read: the chunk gets its heights on a later pin.
        record->Unpin();
        return false;
    }
    const auto* terrain = static_cast<const PackBlockTerrain*>(
        MapLockChunk(pack, MAP_CHUNK_BTRN, MAP_BTRN_VERSION, sizeof(PackBlockTerrain)));
    bool read = false;
    if (terrain) {
        // Entries inside a block also run from the bottom row up. With 4 chunks to a side, chunk
        // column 5 in row 13 from the bottom is entry 1 * 4 + 1 = 5.
        const unsigned entryIndex =
            (rowFromBottom % BLOCK_TERRAIN_CHUNKS) * BLOCK_TERRAIN_CHUNKS + chunk.x % BLOCK_TERRAIN_CHUNKS;
        if (DATA_CHECK_OK(entryIndex < terrain->entryCount, "btrn: block [%u, %u] has %u entries, chunk [%u, %u] "
                          "needs entry %u", block.x, block.y, terrain->entryCount, chunk.x, chunk.y, entryIndex)) {
            PackBlockTerrainEntry entry;
            std::memcpy(&entry, &terrain->entries[entryIndex], sizeof(entry));
            // The entry must name the very chunk asked for and have the full number of heights, or
            // the copy below would read beyond its data.
            if (DATA_CHECK_OK(entry.chunkCoord[0] == chunk.x && entry.chunkCoord[1] == chunk.y &&
                                  entry.heightCount == TRN_CHUNK_HEIGHTS,
                              "btrn: entry %u of block [%u, %u] is chunk [%u, %u] with %u heights", entryIndex,
                              block.x, block.y, entry.chunkCoord[0], entry.chunkCoord[1], entry.heightCount)) {
                std::memcpy(dst, entry.heights, TRN_CHUNK_HEIGHTS * sizeof(float));
                // The range is taken from the file here, not worked out from the heights as
                // ReadChunk does for the array.
                m_ranges[ChunkIndex(chunk) * 2] = entry.minHeight;
                m_ranges[ChunkIndex(chunk) * 2 + 1] = entry.maxHeight;
                read = true;
            }
        }
        // The lock on the pack is released before the record's pin that keeps it. The heights are
        // already copied to dst, so nothing refers to the block afterwards.
        pack->UnlockChunk(MAP_CHUNK_BTRN);
    } else {
        DataCheckFailed(__FILE__, __LINE__, "trn: block [%u, %u] has no terrain", block.x, block.y);
    }
    record->Unpin();
    return read;
}

// Both corners are inclusive vertices, and the shift by 5 divides by 32 to get chunks. On a
// terrain of 64 tiles the far vertex 64 gives chunk 2, which is clamped to 1. Each call needs an
// UnpinRect with the same rectangle.
void CTrnTerrain::PinRect(const TrnVertexRect& rect) {
    ASSERT(m_chunkDims.x && m_chunkDims.y);
    const unsigned cx0 = rect.x0 >> 5, cy0 = rect.y0 >> 5;
    const unsigned cx1 = (rect.x1 >> 5) < m_chunkDims.x ? rect.x1 >> 5 : m_chunkDims.x - 1;
    const unsigned cy1 = (rect.y1 >> 5) < m_chunkDims.y ? rect.y1 >> 5 : m_chunkDims.y - 1;
    for (unsigned cy = cy0; cy <= cy1; ++cy) {
        for (unsigned cx = cx0; cx <= cx1; ++cx) {
            const unsigned index = ChunkIndex({cx, cy});
            // A pinned chunk whose block was still being read tries again.
            if (m_pinCounts[index]++ && (m_blocks[index] || !ChunkAwaitsBlock({cx, cy})))
                continue;
            auto* block = static_cast<float*>(MemAlloc(1, TRN_CHUNK_HEIGHTS * sizeof(float), 0, false, __FILE__,
                                                       __LINE__, MemCategoryGetTerrainAssets()));
            // A chunk whose heights cannot be read stays without them
            // (queries answer "outside" there) but keeps its pin count.
            if (!ReadChunk({cx, cy}, block)) {
                MemFree(block, __FILE__, __LINE__);
                continue;
            }
            // m_blocks keeps the address that MemFree needs, while m_heightPtrs points past the
            // border ring to vertex (0, 0).
            m_blocks[index] = block;
            m_heightPtrs[index] = block + TRN_BLOCK_ORIGIN;
        }
    }
}

void CTrnTerrain::UnpinRect(const TrnVertexRect& rect) {
    const unsigned cx0 = rect.x0 >> 5, cy0 = rect.y0 >> 5;
    const unsigned cx1 = (rect.x1 >> 5) < m_chunkDims.x ? rect.x1 >> 5 : m_chunkDims.x - 1;
    const unsigned cy1 = (rect.y1 >> 5) < m_chunkDims.y ? rect.y1 >> 5 : m_chunkDims.y - 1;
    for (unsigned cy = cy0; cy <= cy1; ++cy) {
        for (unsigned cx = cx0; cx <= cx1; ++cx) {
            ASSERTMSG(cx < m_chunkDims.x, "chunkCoord.x < m_chunkDims.x");
            ASSERTMSG(cy < m_chunkDims.y, "chunkCoord.y < m_chunkDims.y");
            const unsigned index = ChunkIndex({cx, cy});
            ASSERTMSG(m_pinCounts[index] > 0, "m_chunkRefs[index] > 0");
            // The heights go with the last pin. A chunk that never got any has only its count to
            // lower.
            if (--m_pinCounts[index] || !m_blocks[index])
                continue;
            MemFree(m_blocks[index], __FILE__, __LINE__);
            m_blocks[index] = nullptr;
            m_heightPtrs[index] = nullptr;
        }
    }
}

// Lends a temporary array to ReadChunk through m_chunkData and takes it back before the array is
// destroyed. It works only without a block source and before any other pin, since pinned chunks
// are not read again. The pin is left in place, so the heights stay until the destructor.
void CTrnTerrain::FillHeights(float height) {
    TArray<float> heights;
    heights.SetCount(m_chunkDims.x * m_chunkDims.y * TRN_CHUNK_HEIGHTS);
    for (float& value : heights)
        value = height;
    m_chunkData = heights.Data();
    PinRect({0, 0, m_vertDims.x, m_vertDims.y});
    m_chunkData = nullptr;
}

void CTrnTerrain::SetBlockSource(CBlockContext* blocks) {
    // m_usingBlocks is true only with a source present, so code that tests the flag may use
    // m_blockSource without checking it.
    m_usingBlocks = blocks && blocks->IsUsingBlocks();
    m_blockSource = m_usingBlocks ? blocks : nullptr;
}

// All counts are checked before any member changes, so a refused file leaves the terrain as it
// was.
bool CTrnTerrain::LoadPack(const PackMapTerrainV14& chunk) {
    const uint64_t chunks = uint64_t{m_chunkDims.x} * m_chunkDims.y;
    // With blocks the heights are in the block files.
    DATA_CHECK(m_usingBlocks || chunk.heightMapCount == chunks * TRN_CHUNK_HEIGHTS, false,
               "trn: %u heights for %u chunks", chunk.heightMapCount, static_cast<unsigned>(chunks));
    // Computed in 64 bits, as the product of the dimensions is checked against a count from the
    // file. At 16 tiles to a word, 64 x 64 tiles need 256 words.
    const uint64_t tileWords = uint64_t{m_vertDims.x} * m_vertDims.y / TILE_FLAGS_PER_INDEX;
    DATA_CHECK(chunk.tileFlagCount == tileWords, false, "trn: %u tile flag words for %u", chunk.tileFlagCount,
               static_cast<unsigned>(tileWords));
    DATA_CHECK(chunk.chunkCount == 0 || chunk.chunkCount == chunks, false, "trn: %u chunk entries for %u chunks",
               chunk.chunkCount, static_cast<unsigned>(chunks));
    for (uint32_t i = 0; i < chunk.chunkCount; ++i) {
        PackMapTerrainChunkV14 entry;
        std::memcpy(&entry, &chunk.chunkArray[i], sizeof(entry));
        DATA_CHECK(entry.surfaceIndexCount == MAP_TILE_LAYERS || entry.surfaceIndexCount == 0, false,
                   "trn: chunk %u has %u surface indices", i, entry.surfaceIndexCount);
    }

    m_tileFlags.SetCount(chunk.tileFlagCount);
    if (chunk.tileFlagCount)
        std::memcpy(m_tileFlags.Data(), chunk.tileFlagArray, chunk.tileFlagCount * sizeof(uint32_t));
    // The table has its full size even when the file has no entries, so lookups by chunk stay in
    // range and find zeros.
    m_chunkTable.SetCount(static_cast<unsigned>(chunks));
    std::memset(m_chunkTable.Data(), 0, m_chunkTable.Count() * sizeof(TrnChunkEntry));
    for (uint32_t i = 0; i < chunk.chunkCount; ++i) {
        PackMapTerrainChunkV14 entry;
        std::memcpy(&entry, &chunk.chunkArray[i], sizeof(entry));
        TrnChunkEntry& out = m_chunkTable[i];
        // The lowest bit is turned round: it is clear in the file where the plain flag is to be
        // set. Bits 1 to 3 are carried over, so 5 becomes 4, and 4 becomes 4 with the plain flag.
        out.flags = ((entry.chunkFlags & 1) ? 0 : TRN_CHUNK_FLAG_PLAIN_UV) | (entry.chunkFlags & 0xE);
        if (entry.surfaceIndexCount)
            std::memcpy(out.surfaceIndices, entry.surfaceIndexArray, sizeof(out.surfaceIndices));
    }
    // With blocks nothing is pinned at load; chunks are read as callers pin them.
    if (m_usingBlocks)
        return true;
    // The terrain keeps no pointer into the file: every chunk is read into a block of its own.
    m_chunkData = chunk.heightMapArray;
    // This pin is never undone by the terrain, so all chunks stay in memory until the destructor.
    // The pointer is cleared next because the caller unlocks the file's chunk after the load.
    PinRect({0, 0, m_vertDims.x, m_vertDims.y});
    m_chunkData = nullptr;
    return true;
}

// The caller owns the one reference. The terrain is not entered in the shared list.
CTrnTerrain* CTrnTerrain::CreateDefault(CMap* map) {
    Coord2u dims;
    MapRect rect;
    if (!TrnCreate(map->GetMapRectLocal(), &dims, &rect))
        return nullptr;
    CTrnTerrain* terrain = MemNew<CTrnTerrain>(MemCategoryGetTerrainAssets(), map, dims, rect);
    terrain->Retain();
    terrain->FillHeights(TRN_DEFAULT_HEIGHT);
    return terrain;
}

CTrnTerrain* CTrnTerrain::CreateFromPack(CMap* map, IPackFile* pack) {
    const bool shared = map->GetMapType() == 2;
    if (shared) {
        CCriticalSectionScope scope(s_terrainLock);
        if (CTrnTerrain* found = FindShared(map->GetParamsGuid())) {
            // The reference is added while the lock from the lookup is still held, so the terrain
            // cannot vanish before it is returned.
            ++found->m_refCount;
            return found;
        }
    }
    const auto* chunk = static_cast<const PackMapTerrainV14*>(
        MapLockChunk(pack, MAP_CHUNK_TRN, MAP_TRN_VERSION, sizeof(PackMapTerrainV14)));
    if (!chunk) {
        DataCheckFailed(__FILE__, __LINE__, "map: no 'trn' chunk");
        return nullptr;
    }
    const Coord2u dims = {chunk->dims[0], chunk->dims[1]};
    const float swapDistance = chunk->swapDistance;
    // Whole chunks are required because the constructor divides the dimensions by the chunk size
    // and would drop a remainder. The product is taken in 64 bits so that it cannot wrap below the
    // limit.
    const bool accepted =
        DATA_CHECK_OK(dims.x && dims.y && dims.x % MAP_CHUNK_SIZE == 0 && dims.y % MAP_CHUNK_SIZE == 0 &&
                          uint64_t{dims.x} * dims.y <= TRN_VERTEX_COUNT_MAX,
                      "trn: vertex dimensions %u x %u", dims.x, dims.y) &&
        DATA_CHECK_OK(swapDistance >= 0, "trn: negative swap distance");
    if (!accepted) {
        pack->UnlockChunk(MAP_CHUNK_TRN);
        return nullptr;
    }
    const MapRect mapRect = map->GetMapRectLocal();
    const MapRect rect = {mapRect.x0, mapRect.y1 - TRN_TILE_SIZE * static_cast<float>(dims.y),
                          mapRect.x0 + TRN_TILE_SIZE * static_cast<float>(dims.x), mapRect.y1};
    CTrnTerrain* terrain = MemNew<CTrnTerrain>(MemCategoryGetTerrainAssets(), map, dims, rect);
    terrain->m_swapDistance = swapDistance;
    // Set without the lock, as no other thread can know this terrain yet.
    terrain->m_refCount = 1;
    // A shared terrain outlives the map that made it, so it never reads
    // through that map's Block module.
    if (!shared && map->HasModule(MAP_MODULE_BLOCK))
        terrain->SetBlockSource(static_cast<CBlockContext*>(map->GetModule(MAP_MODULE_BLOCK)));
    const bool loaded = terrain->LoadPack(*chunk);
    pack->UnlockChunk(MAP_CHUNK_TRN);
    if (!loaded) {
        // The terrain is not in the shared list at this point, so this release simply deletes it.
        terrain->Release();
        return nullptr;
    }
    // The lock was not held during the load, so the list has to be searched again before the new
    // terrain is entered. It is entered only now, fully loaded, which means others never find a
    // half-read one.
    if (shared) {
        CCriticalSectionScope scope(s_terrainLock);
        // Another map of the same GUID may have made its terrain meanwhile: use that one.
        if (CTrnTerrain* found = FindShared(terrain->m_key)) {
            ++found->m_refCount;
            // Brings the count to zero, as the destructor asserts. Release is not used because it
            // would enter the lock already held here.
            --terrain->m_refCount;
            MemDelete(terrain);
            return found;
        }
        terrain->m_shared = true;
        terrain->m_nextShared = s_sharedHead;
        s_sharedHead = terrain;
    }
    return terrain;
}

IMapModule* TrnTerrainLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    return pack ? CTrnTerrain::CreateFromPack(map, pack) : CTrnTerrain::CreateDefault(map);
}

// Gives up the map's reference; a shared terrain lives on while other maps hold theirs.
void TrnTerrainUnload(IMapModule* module) { static_cast<CTrnTerrain*>(module)->Release(); }

bool TrnTerrainCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    (void)source;
    (void)destination;
    // Nothing is written to the destination, and the copy still counts as a success.
    return true;
}

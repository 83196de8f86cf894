#pragma once
// The terrain client's drawable chunk records and the grid that owns them.
// Records are recycled through a first-in-first-out free list, so a moving
// view allocates nothing once warm.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/TerrainClient/TrnChunkBox.h"

constexpr uint32_t CHUNK_FLAG_DESTRUCTED = 0x1;
constexpr uint32_t CHUNK_FLAG_BUILT = 0x2;
constexpr uint32_t CHUNK_FLAG_BUILDING = 0x4;
constexpr uint32_t CHUNK_FLAG_FORCE_RETRIANGULATE = 0x8;
constexpr uint32_t CHUNK_FLAG_DETAIL_PENDING = 0x20;
constexpr uint32_t CHUNK_FLAG_AWAITING_TRIANGULATION = 0x40;
constexpr uint32_t CHUNK_FLAG_AWAITING_MODELING = 0x80;
constexpr uint32_t CHUNK_FLAG_AWAITING_INSTALL = 0x100;
constexpr uint32_t CHUNK_FLAG_BOX_TABLES_PENDING = 0x200;
constexpr uint32_t CHUNK_FLAG_INSTALL_SWAP = 0x400;
constexpr uint32_t CHUNK_FLAG_NOTIFY_ALL_BORDERS = 0x800;
constexpr uint32_t CHUNK_FLAG_FULL_INDEX_BUFFER = 0x2000;
constexpr uint32_t CHUNK_FLAG_FULL_DETAIL = 0x4000;
constexpr uint32_t CHUNK_FLAG_GEOMETRY_FULL = 0x8000;
constexpr uint32_t CHUNK_FLAG_MATERIAL_FULL = 0x10000;
constexpr uint32_t CHUNK_FLAG_BUILD_QUEUED = 0x20000;
constexpr uint32_t CHUNK_FLAG_LOD_QUEUED = 0x40000;
constexpr uint32_t CHUNK_FLAG_MATERIAL_QUEUED = 0x100000;
constexpr uint32_t CHUNK_FLAG_INSIDE_DETAIL_RADIUS = 0x200000;
constexpr uint32_t CHUNK_FLAGS_INITIAL = CHUNK_FLAG_BOX_TABLES_PENDING | CHUNK_FLAG_NOTIFY_ALL_BORDERS;

constexpr unsigned TRN_PEAK_BYTES = 682;
constexpr unsigned TRN_ERROR_BYTES = TRN_SPLITTABLE_BOXES;
constexpr unsigned TRN_HEIGHT_STRIDE = 35;

struct CTrnChunk {
    bool FlagTest(uint32_t mask) const { return (m_flags & mask) != 0; }
    void FlagSet(uint32_t mask) { m_flags |= mask; }
    void FlagClear(uint32_t mask) { m_flags &= ~mask; }
    bool IsBuilt() const { return FlagTest(CHUNK_FLAG_BUILT); }
    uint8_t* ErrorField() { return m_peakError + TRN_PEAK_BYTES; }
    const uint8_t* ErrorField() const { return m_peakError + TRN_PEAK_BYTES; }
    uint16_t* PeakField() { return reinterpret_cast<uint16_t*>(m_peakError); }
    // Height of local vertex (column, row), 0..32; -1 and 33 reach the border ring.
    float Height(int col, int row) const { return m_heights[row * int(TRN_HEIGHT_STRIDE) + col]; }
    void SetCorners(float h00, float h32_0, float h0_32, float h32_32) {
        m_corners[0] = h00, m_corners[1] = h32_0, m_corners[2] = h0_32, m_corners[3] = h32_32;
    }

    Coord2i m_coord{-1, -1};
    Coord2f m_pos{};  // north-west corner in world units
    CTrnChunk* m_neighbour[DIRECTIONS] = {};
    float m_distance = 0;
    float m_corners[4] = {};
    // Peak field (341 16-bit vertex numbers) followed by the 341 error bytes; kept across reuse.
    alignas(2) uint8_t m_peakError[TRN_PEAK_BYTES + TRN_ERROR_BYTES + 1] = {};
    CTrnChunkBox m_boxes[2];
    CTrnChunkBox* m_current = &m_boxes[0];
    CTrnChunkBox* m_previous = &m_boxes[1];
    const CTrnChunkBox* m_drawn = &m_boxes[0];
    uint32_t m_flags = 0;
    // Outgoing split lists, one per direction: boxes in the neighbour's numbering.
    TArray<uint16_t> m_edge[DIRECTIONS];
    uint16_t m_edgeMask = 0;
    uint8_t m_splitsToBeSent = 0;
    uint8_t m_incoming = 0;
    const float* m_heights = nullptr;  // local vertex (0, 0) of a 35 x 35 block, row stride 35
    float m_minHeight = 0, m_maxHeight = 0;
    unsigned m_triangleCount = 0;
    TArray<uint16_t> m_indices;  // the modeled index list (canonical vertex numbers)
    void* m_geometry = nullptr;  // the render code's geometry handle
    CTrnChunk* m_freeNext = nullptr;
};

// Replaces the chunk's geometry handle (the old one is released through the
// map hooks); records whether it was built from the full index buffer.
void TrnChunkSetGeometry(CTrnChunk* chunk, void* geometry);

class CTrnChunkMgr {
public:
    CTrnChunkMgr() = default;
    CTrnChunkMgr(const CTrnChunkMgr&) = delete;
    CTrnChunkMgr& operator=(const CTrnChunkMgr&) = delete;
    ~CTrnChunkMgr();

    // gridDims = the terrain's vertex dimensions / 32; mapX0/mapY1 the terrain's north-west corner.
    void Init(Coord2u vertDims, float mapX0, float mapY1);
    Coord2u GetGridDims() const { return m_gridDims; }
    CTrnChunk* Get(Coord2u coord) const;
    CTrnChunk* Create(Coord2u coord);
    void Destroy(Coord2u coord);
    void LinkNeighbours(Coord2u coord);
    void UnlinkNeighbours(Coord2u coord);

private:
    void InitRecord(CTrnChunk* chunk, Coord2u coord);

    Coord2u m_gridDims{0, 0};
    float m_x0 = 0, m_y1 = 0;
    TArray<CTrnChunk*> m_grid;
    CTrnChunk* m_freeHead = nullptr;
    CTrnChunk* m_freeTail = nullptr;
};

#pragma once
// The terrain client's drawable chunk records and the grid that owns them.
// Records are recycled through a first-in-first-out free list, so a moving
// view allocates nothing once warm.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/TerrainClient/TrnChunkBox.h"
#include "Engine/Map/TerrainClient/TrnMaterial.h"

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
    // Render handles, each one reference of the render code's: geometry and
    // materials waiting for the next install, what the models were given,
    // and the chunk's model and its fader model.
    void* m_geometry = nullptr;
    void* m_material = nullptr;
    void* m_fader = nullptr;
    void* m_modelGeometry = nullptr;
    void* m_modelMaterial = nullptr;
    void* m_modelFader = nullptr;
    void* m_model = nullptr;
    void* m_faderModel = nullptr;
    bool m_materialHigh = false;  // the pending or installed material is the high-detail one
    // Texture-coordinate animation.
    TrnUvData m_uv = TRN_UV_DEFAULT;
    Matrix43 m_texTransform{};
    float m_scaleVelocity[2] = {};
    Quaternion m_rotationStep{0, 0, 0, 1};
    CTrnChunk* m_freeNext = nullptr;
};

// Replaces the chunk's pending geometry (the old one is released through the
// map hooks, the new one's reference passes to the chunk); records whether
// it was built from the full index buffer.
void TrnChunkSetGeometry(CTrnChunk* chunk, void* geometry);
// Replaces the pending material and fader material (fader may be null); the
// references pass to the chunk.
void TrnChunkSetMaterial(CTrnChunk* chunk, void* material, void* fader);
// Releases the eight render handles.
void TrnChunkReleaseHandles(CTrnChunk* chunk);
// One frame of the texture-coordinate animation (dt in seconds): scales
// bounce inside their ranges, translations wrap at 1 and the rotation turns
// one step a frame; the result becomes texture transform 2 of both models.
void TrnChunkAnimate(CTrnChunk* chunk, float dt);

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
    CTrnChunk* Create(Coord2u coord, const TrnUvData& uv = TRN_UV_DEFAULT);
    void Destroy(Coord2u coord);
    void LinkNeighbours(Coord2u coord);
    void UnlinkNeighbours(Coord2u coord);
    // Render level 3 (high) or 2 for every record's chunk model.
    void SetModelLayer(bool high);
    bool GetModelLayerHigh() const { return m_layerHigh; }

private:
    void InitRecord(CTrnChunk* chunk, Coord2u coord, const TrnUvData& uv);

    Coord2u m_gridDims{0, 0};
    float m_x0 = 0, m_y1 = 0;
    TArray<CTrnChunk*> m_grid;
    CTrnChunk* m_freeHead = nullptr;
    CTrnChunk* m_freeTail = nullptr;
    bool m_layerHigh = false;
};

constexpr unsigned TRN_RENDER_LEVEL_LOW = 2, TRN_RENDER_LEVEL_HIGH = 3;
constexpr unsigned TRN_TEXTURE_TRANSFORM_INDEX = 2;

#pragma once
// The terrain client: keeps drawable chunks in a square around the viewer,
// creates and releases chunk records as the square moves, and spends a
// budget of work units each step on building, level of detail,
// triangulation, modeling and material work through the task queues.

#include <climits>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnChunkGeo.h"
#include "Engine/Map/TerrainClient/TrnChunkLod.h"
#include "Engine/Map/TerrainClient/TrnMaterial.h"
#include "Engine/Map/TerrainClient/TrnRegion.h"
#include "Engine/Map/TerrainClient/TrnTask.h"

constexpr unsigned MAP_TERRAIN_BUDGETS = 3;
constexpr int32_t TRN_BUDGET_UNLIMITED = 5500;
constexpr float TRN_VIEW_CELL = 1536.0f;

// What the client reads of the terrain: per chunk its 35 x 35 height block
// (local vertex (0, 0) pointer, null while not loaded) and its chunk-table
// flags; pinChunk (optional) pins a chunk's heights while it has a record.
struct TrnClientTerrain {
    TrnPinView pins;
    uint32_t (*chunkFlags)(void* context, Coord2u chunk);
    void* context;
    void (*pinChunk)(void* context, Coord2u chunk, bool pin);
};

// Counters a run reports.
struct TrnClientStats {
    uint64_t chunksBuilt = 0;
    uint64_t chunksModeled = 0;
    uint64_t installs = 0;
    uint64_t unitsSpent = 0;
    uint64_t materialsAssigned = 0;
};

class CTrnClient {
public:
    explicit CTrnClient(const TrnClientTerrain& terrain);
    CTrnClient(const CTrnClient&) = delete;
    CTrnClient& operator=(const CTrnClient&) = delete;
    ~CTrnClient();

    // The radius of the chunk square from the file's swap distance.
    void SetViewRadius(float distance);
    unsigned GetViewRadius() const { return m_radius; }
    void ViewerUpdate(const Coord3f& pos, const Coord3f& pos2, bool stepFollows);
    // One update step; budget 0 means the larger of the current and minimum values.
    void Step(int32_t budget);
    void SetBudget(unsigned level);
    void SetMinBudget(unsigned level);
    void Enable(bool on);
    void SetFullDetailRadius(float radius);
    float GetFullDetailRadius() const { return m_fullDetailRadius; }
    // The map's placement: the chunk models' base matrix.
    void SetPlacement(const Matrix43& transform) { m_transform = transform; }
    // Streams through the map's Block module when it streams blocks.
    void SetBlocks(ITrnBlocks* blocks) { m_region.SetBlocks(blocks); }
    // Render level 3 (high) or 2 of the chunk models.
    void SetModelLayer(bool high) { m_mgr.SetModelLayer(high); }
    // Per frame: the texture-coordinate animation of chunks whose UVs move.
    void Advance(float dt);
    // Among the chunks of the square with a model, the share whose model or
    // material is ready; 1.0 when none has a model.
    float GetReadyFraction() const;
    // Creates the records of rect and queues their work (the region
    // manager's requests end here).
    void CreateRect(const TrnChunkRect& rect, uint32_t flags);

    int32_t GetCurrentBudget() const { return m_budget; }
    const TrnChunkRect& GetActiveRect() const { return m_active; }
    const TrnClientStats& GetStats() const { return m_stats; }
    CTrnChunkMgr& GetChunks() { return m_mgr; }
    CTrnTaskQueue& GetTasks() { return m_tasks; }
    CTrnMaterialMgr& GetMaterials() { return m_materials; }
    const CTrnRegionMgr& GetRegion() const { return m_region; }
    // Triangles drawn by the built chunks of the active square, and the full grid's count for them.
    void CountTriangles(uint64_t* drawn, uint64_t* fullGrid) const;

private:
    bool IsBuildable(const CTrnChunk* chunk) const;
    void MoveActiveRect(Coord2i cell);
    void RequestRect(const TrnChunkRect& rect, uint32_t flags);
    void ReleaseRect(const TrnChunkRect& rect);
    void Reevaluate();
    void MarkInstall(CTrnChunk* chunk);
    void Install();
    bool RunBuild(int64_t* units);
    bool RunLod(int64_t* units);
    bool RunTriangulation(int64_t* units);
    bool RunMaterialRequest(int64_t* units);
    bool RunMaterialAssign(int64_t* units);
    void MarkModeling(CTrnChunk* chunk);
    uint32_t ChunkFlags(Coord2u coord) const { return m_terrain.chunkFlags(m_terrain.context, coord); }
    void PinChunk(Coord2u coord, bool pin) {
        if (m_terrain.pinChunk) m_terrain.pinChunk(m_terrain.context, coord, pin);
    }

    TrnClientTerrain m_terrain;
    CTrnChunkMgr m_mgr;
    CTrnMaterialMgr m_materials;
    CTrnTaskQueue m_tasks;
    TrnLodContext m_lod;
    float m_fullDetailRadius = 6144.0f;
    int64_t m_lastStamp = 0;
    TrnChunkRect m_active{0, 0, 0, 0};
    uint32_t m_generation = 0;
    int32_t m_budget = 3;
    int32_t m_minBudget = 3;
    Coord2i m_cell{INT_MIN, INT_MIN};
    Coord2i m_halfCell{INT_MIN, INT_MIN};
    Coord3f m_pos{-49152.0f, 49152.0f, 0.0f};
    Coord3f m_pos2{0, 0, 0};
    uint32_t m_flags = 0;
    TArray<Coord2u> m_install;
    TArray<Coord2u> m_modeling;
    unsigned m_triProgress = 0, m_sendProgress = 0, m_modelProgress = 0;
    unsigned m_radius = 8;
    TrnClientStats m_stats;
    Matrix43 m_transform{};
    CTrnRegionMgr m_region;
    TArray<uint8_t> m_vertexScratch;
    TArray<uint16_t> m_indexScratch;
};

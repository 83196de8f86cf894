#pragma once
// The decal grid: sorts the live, visible decals into square world cells,
// shows and hides whole cells as the viewer moves, and batches the geometry
// of decals that share a material into render models per cell and
// material. Dynamic decals of one material share one dynaset per cell and
// are appended; static ones are rebuilt into a geometry set a few updates
// after their group last changed. Materials are built lazily from a
// process-wide table of material descriptions with reference counts.

#include "Core/Collections/Dictionary.h"
#include "Engine/Decal/DecalGeometry.h"

class GrMaterial;
class GrAppDynaset;
struct GrModel;

constexpr int32_t DECAL_CELL_SIZE = 3072;
// Updates between a change of a static group and its rebuild.
constexpr int32_t DECAL_REBUILD_DELAY = 10;
// Render layer of decal models.
constexpr int32_t DECAL_MODEL_LAYER = 4;

struct CDecalDynamicEntry {
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    DecalBounds bounds;
    CDecal* decal = nullptr;
};

struct CDecalDynamicGroup {
    GrModel* model = nullptr;
    GrAppDynaset* dynaset = nullptr;
    int32_t materialKey = DECAL_MATERIAL_KEY_NONE;
    uint32_t totalVertices = 0;
    uint32_t totalIndices = 0;
    TArray<CDecalDynamicEntry> entries{8};
};

struct CDecalStaticEntry {
    CDecal* decal = nullptr;
    TArray<DecalVertex> vertices{64};
    TArray<uint16_t> indices{64};  // from 0 for the entry's own vertices
};

struct CDecalStaticGroup {
    GrModel* model = nullptr;
    int32_t materialKey = DECAL_MATERIAL_KEY_NONE;
    int32_t decalCount = 0;
    int32_t countdown = 0;
    bool exclusive = false;
    // Its last rebuild left decals out for the 16-bit indices: new decals
    // of its material go to another group.
    bool full = false;
    TArray<CDecalStaticEntry> entries{4};
};

struct CDecalCell {
    int32_t x = 0, y = 0;
    TArray<CDecalDynamicGroup> dynamicGroups{6};
    TArray<CDecalStaticGroup> staticGroups{6};
    int32_t visibleRefs = 0;
    int32_t decalCount = 0;
    int32_t stagger = 0;
};

class CDecalGrid {
public:
    explicit CDecalGrid(IDecalEnvironment* environment);
    ~CDecalGrid();
    CDecalGrid(const CDecalGrid&) = delete;
    CDecalGrid& operator=(const CDecalGrid&) = delete;

    // The pools' callbacks: a live, visible decal enters or leaves.
    void Add(CDecal* decal);
    void Remove(CDecal* decal);
    void Update(const Coord3f& viewPosition, float viewRadius, float dt);
    void RefreshArea(const Coord3f& centre, const Coord3f& halfExtent, uint64_t targetKey);
    // Every decal with centre − halfExtent ≤ position < centre + halfExtent.
    void Query(const Coord3f& centre, const Coord3f& halfExtent, TArray<CDecal*>* out);
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }

    // The cell of a world coordinate (x or y).
    static int32_t CellOf(float coordinate);
    // Tests and tools: the cell at (x, y) or null, and the counts.
    CDecalCell* FindCell(int32_t x, int32_t y);
    unsigned CellCount() const { return m_cells.Count(); }
    const TArray<CDecalCell*>& VisibleCells() const { return m_visible[(m_changeCounter + 1) & 1]; }

private:
    CDecalCell* CreateCell(int32_t x, int32_t y);
    void DestroyCell(CDecalCell* cell);
    void AddDynamic(CDecalCell* cell, CDecal* decal);
    bool RemoveDynamic(CDecalCell* cell, CDecal* decal);
    void AddStatic(CDecalCell* cell, CDecal* decal);
    bool RemoveStatic(CDecalCell* cell, CDecal* decal);
    void SetUpDynamicGroup(CDecalCell* cell, CDecalDynamicGroup* group, int32_t key);
    void UpdateCell(CDecalCell* cell, float dt);
    void RebuildStatic(CDecalCell* cell, CDecalStaticGroup* group);
    template <class F>
    void EachCellAround(const Coord3f& centre, const Coord3f& halfExtent, F&& f);

    IDecalEnvironment* m_environment;
    TDictionary<uint64_t, CDecalCell*> m_cells;
    TArray<CDecalCell*> m_visible[2];
    uint32_t m_changeCounter = 0;
    int32_t m_viewCell[2] = {0, 0};
    // -1: the next update recomputes visibility.
    int32_t m_radiusCells = -1;
    bool m_enabled = true;
};

// The process-wide table of material descriptions, shared by every grid.
// Registers the description of args under its key unless the key is known.
void DecalMaterialRegister(const DecalArgs& args);
bool DecalMaterialIsRegistered(int32_t key);
// Builds the material on first use; one reference per call.
GrMaterial* DecalMaterialAddRef(int32_t key);
void DecalMaterialRelease(int32_t key);
// The built material (null until first use) and its count of users.
GrMaterial* DecalMaterialGetHandle(int32_t key);
uint32_t DecalMaterialGetRefCount(int32_t key);
// What a key was registered with: whether it names a material file, and its
// texture names in order (null for a null name, past the last or for an
// unknown key), so that a program can give keys without a material file a
// material of its own.
bool DecalMaterialNamesFile(int32_t key);
const char16_t* DecalMaterialTextureName(int32_t key, unsigned index);
unsigned DecalMaterialCount();
// Each grid holds the table; the last one to let go empties it (every entry
// must then be unreferenced).
void DecalMaterialTableAttach();
void DecalMaterialTableDetach();

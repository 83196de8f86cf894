#pragma once
// The Decal map module (id 5): a thin owner of the render extras' decal
// manager (through MapHooks) that places the map's decals from its 'dcal'
// chunk and forwards the per-frame update. The manager asks the module
// where a decal must be drawn: on the props it names, once all their
// models have loaded, and on the terrain under it. A table remembers every
// placed decal with whether it is shown, so that a map reset shows and
// hides them again as the file had them.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/MapQueries.h"

class CMap;
class IPackFile;

// The manager's flag of each record flag bit (bits without one are dropped).
uint32_t DecalFlagsRemap(uint32_t recordFlags);

class CDecalModule final : public IMapDecal {
public:
    static constexpr uint32_t MANAGER_CAPACITY = 100;
    // Decals are collected over the circle a decal covers plus this margin.
    static constexpr float TERRAIN_MARGIN = 192.0f;
    // Record flag bit 7: the decal starts hidden.
    static constexpr uint32_t RECORD_FLAG_DISABLED = 0x80;

    explicit CDecalModule(CMap* map);
    ~CDecalModule() override;
    CDecalModule(const CDecalModule&) = delete;
    CDecalModule& operator=(const CDecalModule&) = delete;

    // The manager's handle (null without a decal manager).
    void* GetManager() const { return m_manager; }
    float GetDecalValue() override { return 0.0f; }
    // Builds the manager's record and adds it: the decal's id.
    uint64_t AddDecal(const MapDecalDesc& decal);
    void RemoveDecal(uint64_t id);
    void EnableDecal(uint64_t id, bool enabled);
    // Removes every decal inside a world rectangle {x0, y0, x1, y1}.
    void RemoveInRect(const float rect[4]);
    void Clear();
    // A prop's model has loaded: the decals near its box that lie on it are
    // projected again.
    void RefreshInBox(const Coord3f& centre, const Coord3f& halfExtents, uint64_t propGuid);
    // Shows and hides every placed decal as the table has it.
    void Reset();
    void Update(float dt, const Coord3f& position, float radius);
    // Reads the 'dcal' chunk (true also without one); damaged decals are
    // left out with a log line.
    bool Import(IPackFile* pack);

    // The manager's questions.
    bool ProjectDecal(const MapDecalProjection& projection);
    bool PropsReady(const uint64_t* propIds, unsigned count);

    unsigned GetDecalCount() const { return m_table.Count(); }
    // The shown flag of a placed decal (null when it is not in the table).
    const uint32_t* FindDecal(uint64_t id) const { return m_table.Get(id); }

private:
    IMapPropModels* PropModels() const;

    CMap* m_map;
    TDictionary<uint64_t, uint32_t> m_table;
    void* m_manager = nullptr;
    uint64_t m_nextLocalId = 1;
    float m_bounds[4] = {};  // the map's rectangle in its own frame
};

// The material key of a decal: the byte-table hash over its material name,
// each non-empty texture name, the texture count, the shader constants and
// the decal's flags & 8 (four bytes, low first).
uint32_t DecalMaterialKey(const MapDecalDesc& decal);

// The module's create callback: without a pack, or with load flag bit 0,
// an empty module; a failed import makes no module.
IMapModule* DecalModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);

#pragma once
// Fake map modules for the tests: collision and water descriptors that record
// their loads and unloads, and terrain and collision queries with fixed answers.

#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/MapQueries.h"

namespace maptest {

struct ModuleLog {
    std::vector<std::string> calls;
    bool failWater = false;
    bool failCollide = false;
};
inline ModuleLog g_moduleLog;

class CFakeModule final : public IMapModule {
public:
    explicit CFakeModule(float progress = 1.0f) : m_progress(progress) {}
    float GetLoadProgress() override { return m_progress; }

private:
    float m_progress;
};

inline IMapModule* FakeCollideLoad(CMap*, const MapModuleLoadArgs&, IPackFile*);
inline IMapModule* FakeWaterLoad(CMap*, const MapModuleLoadArgs&, IPackFile*) {
    g_moduleLog.calls.push_back("load Water");
    return g_moduleLog.failWater ? nullptr : MemNew<CFakeModule>(MemCategoryGetMapAssets());
}
inline void FakeUnload(IMapModule* module) {
    g_moduleLog.calls.push_back("unload");
    MemDelete(module);
}

inline constexpr MapModuleInfo FAKE_EXTRA_MODULES[] = {
    {MAP_MODULE_COLLIDE,
     u"Collide",
     0x7,
     {MapModuleBit(MAP_MODULE_PARAMS) | MapModuleBit(MAP_MODULE_TERRAIN),
      MapModuleBit(MAP_MODULE_PARAMS) | MapModuleBit(MAP_MODULE_TERRAIN),
      MapModuleBit(MAP_MODULE_PARAMS) | MapModuleBit(MAP_MODULE_TERRAIN)},
     FakeCollideLoad,
     FakeUnload,
     nullptr},
    {MAP_MODULE_WATER,
     u"Water",
     0x3,
     {MapModuleBit(MAP_MODULE_PARAMS), MapModuleBit(MAP_MODULE_OCCLUSION) | MapModuleBit(MAP_MODULE_PARAMS), 0},
     FakeWaterLoad,
     FakeUnload,
     nullptr},
};

// Registers the built-in modules and the fakes afresh.
inline void RegisterTestModules() {
    MapRegistryReset();
    g_moduleLog = {};
    MapRegisterModules(FAKE_EXTRA_MODULES, 2);
}

// A terrain whose vertices lie 96 units apart from the origin, surface index 1 everywhere.
class CFakeTerrain final : public IMapTerrain {
public:
    bool GetNearestVertex(const Coord3f& point, uint32_t* column, uint32_t* row) override {
        if (point.x < 0 || point.y < 0)
            return false;
        *column = static_cast<uint32_t>(point.x / 96.0f + 0.5f);
        *row = static_cast<uint32_t>(point.y / 96.0f + 0.5f);
        return true;
    }
    bool GetSurfaceIndex(float x, float y, uint32_t* index) override {
        if (x < 0 || y < 0)
            return false;
        *index = surfaceIndex;
        return true;
    }
    bool GetHeightAtPoint(const Coord3f& point, float* height) const override {
        *height = heightsRead && point.x >= 0 && point.y >= 0 ? 7.0f : 0.0f;
        return *height != 0;
    }
    uint32_t surfaceIndex = 1;
    // False while the terrain's chunks are still being read: no heights anywhere.
    bool heightsRead = true;
};

class CFakeCollide final : public IMapCollide {
public:
    bool SegmentQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* out) override {
        lastStart = start;
        lastEnd = end;
        lastMask = mask;
        *out = hit;
        return hit.kind != MapCollideHit::KIND_NONE;
    }
    MapCollideHit hit = {};
    Coord3f lastStart = {};
    Coord3f lastEnd = {};
    uint32_t lastMask = 0;
};

// The registered collision module: hits nothing.
inline IMapModule* FakeCollideLoad(CMap*, const MapModuleLoadArgs&, IPackFile*) {
    g_moduleLog.calls.push_back("load Collide");
    return g_moduleLog.failCollide ? nullptr : MemNew<CFakeCollide>(MemCategoryGetMapAssets());
}

}  // namespace maptest

#pragma once
// vl2-map's sea: the water module's render slots stand in for the render
// code (post-processing always has its target, every handle is a token),
// and the render scene's part of a frame (the draw's callback, then the
// frame's end) runs after each map update.

#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Water/Water.h"

class CMapRunWater {
public:
    explicit CMapRunWater(CMap* map) {
        if (map->HasModule(MAP_MODULE_WATER))
            m_water = static_cast<CWater*>(map->GetModule(MAP_MODULE_WATER));
        m_previous = MapHooksGet();
        MapHooks hooks = m_previous;
        hooks.waterPostTarget = []() -> void* { return &s_token; };
        hooks.waterMaterialCreate = [](const char16_t*, const MapWaterShaders*, void* const*, unsigned) -> void* {
            return &s_token;
        };
        MapHooksSet(&hooks);
    }
    ~CMapRunWater() { MapHooksSet(&m_previous); }
    CMapRunWater(const CMapRunWater&) = delete;
    CMapRunWater& operator=(const CMapRunWater&) = delete;

    void EndFrame() {
        if (!m_water)
            return;
        m_water->RenderCallback();
        m_water->FinishFrame();
    }
    // The surface's height under a point (world z, negative above sea level);
    // false without the module.
    bool Height(const Coord3f& point, float* height) const {
        if (!m_water)
            return false;
        Coord3f at, normal;
        m_water->GetSurface(point, &at, &normal);
        *height = at.z;
        return true;
    }

private:
    static inline int s_token = 0;
    CWater* m_water = nullptr;
    MapHooks m_previous = {};
};

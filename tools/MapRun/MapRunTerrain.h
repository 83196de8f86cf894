#pragma once
// vl2-map's view of the terrain client (map module 24, which the map's
// update steps every frame): its report lines, with the render models it
// installed into a recording stand-in of the render code.

#include <cstdio>

#include "Engine/Map/Map.h"
#include "Engine/Map/TerrainClient/TrnClientModule.h"
#include "tests/Engine/Map/TerrainClient/TrnTestRender.h"

class CMapRunTerrain {
public:
    explicit CMapRunTerrain(CMap* map) {
        if (map->HasModule(MAP_MODULE_TERRAIN_CLIENT))
            m_client = static_cast<CTrnClientModule*>(map->GetModule(MAP_MODULE_TERRAIN_CLIENT))->GetClient();
        if (!m_client) std::printf("terrain: no terrain client content\n");
    }
    void Report(const char* when) {
        if (!m_client) return;
        const TrnClientStats& s = m_client->GetStats();
        uint64_t drawn = 0, full = 0;
        m_client->CountTriangles(&drawn, &full);
        std::printf("terrain %s: chunks built %llu, modeled %llu, materials %llu, installs %llu, models live %u, "
                    "triangles %llu of %llu full grid (%.1f%%), budget spent %llu units\n",
                    when, static_cast<unsigned long long>(s.chunksBuilt), static_cast<unsigned long long>(s.chunksModeled),
                    static_cast<unsigned long long>(s.materialsAssigned), static_cast<unsigned long long>(s.installs),
                    m_render->Live(trntest::Kind::Model), static_cast<unsigned long long>(drawn),
                    static_cast<unsigned long long>(full), full ? 100.0 * double(drawn) / double(full) : 0.0,
                    static_cast<unsigned long long>(s.unitsSpent));
    }
    void SetRender(trntest::CRender* render) { m_render = render; }

private:
    CTrnClient* m_client = nullptr;
    trntest::CRender* m_render = nullptr;
};

#pragma once
// vl2-map's terrain client: drawn chunks around the camera over the loaded
// terrain (pinned whole), stepped once a frame with the frame's budget, and
// its report lines.

#include <cstdio>
#include <memory>

#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnClient.h"

class CMapRunTerrain {
public:
    explicit CMapRunTerrain(CMap* map) {
        if (!map->HasModule(MAP_MODULE_TERRAIN)) return;
        m_terrain = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
        const Coord2u verts = m_terrain->GetVertDims();
        m_all = {0, 0, verts.x, verts.y};
        m_terrain->PinRect(m_all);
        const TrnClientTerrain source = {m_terrain->GetPinView(), &Flags, m_terrain};
        m_client = std::make_unique<CTrnClient>(source);
        m_client->SetViewRadius(6 * TRN_CHUNK_WORLD);
    }
    ~CMapRunTerrain() { Stop(); }
    // Drops the client and the pins; before the map goes.
    void Stop() {
        m_client.reset();
        if (m_terrain) m_terrain->UnpinRect(m_all);
        m_terrain = nullptr;
    }
    void Frame(const Coord3f& position, const Coord3f& target) {
        if (!m_client) return;
        m_client->ViewerUpdate(position, target, true);
        m_client->Step(0);
    }
    void Report(const char* when) const {
        if (!m_client) return;
        const TrnClientStats& s = m_client->GetStats();
        uint64_t drawn = 0, full = 0;
        m_client->CountTriangles(&drawn, &full);
        std::printf("terrain %s: chunks built %llu, modeled %llu, installs %llu, triangles %llu of %llu full grid "
                    "(%.1f%%), budget spent %llu units\n",
                    when, static_cast<unsigned long long>(s.chunksBuilt), static_cast<unsigned long long>(s.chunksModeled),
                    static_cast<unsigned long long>(s.installs), static_cast<unsigned long long>(drawn),
                    static_cast<unsigned long long>(full), full ? 100.0 * double(drawn) / double(full) : 0.0,
                    static_cast<unsigned long long>(s.unitsSpent));
    }

private:
    static uint32_t Flags(void* terrain, Coord2u chunk) { return static_cast<CTrnTerrain*>(terrain)->GetChunkFlags(chunk); }

    CTrnTerrain* m_terrain = nullptr;
    TrnVertexRect m_all{};
    std::unique_ptr<CTrnClient> m_client;
};

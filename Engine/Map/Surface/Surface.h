#pragma once
// The Surface module: the attributes (id, sound id, flags) of every walkable
// surface, from the map file's 'surf' chunk, with overrides for single
// terrain tiles and for parts of props. Answers which surface and which
// sound lie at a point.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQueries.h"

struct MapSurfaceOverride;

struct SurfaceAttribute {
    uint64_t id;
    uint64_t sound;
    uint32_t flags;
};

class CSurface final : public IMapModule {
public:
    explicit CSurface(CMap* map);

    // The table entry; false (output untouched) past the table.
    bool GetSurfaceAttribute(uint32_t index, SurfaceAttribute* out) const;
    // The attributes at a point, from the given collision hit or from a
    // vertical probe; true when an attribute was produced.
    bool GetSurfaceAttributesAt(const Coord3f& point, SurfaceAttribute* out, bool skipOverrides,
                                const MapCollideHit* hit);
    // The sound of what the segment hits (0 for none); true when it hit something.
    bool GetSurfaceSoundAt(const Coord3f& start, const Coord3f& end, uint64_t* sound, Coord3f* hitPoint,
                           bool skipOverrides);

    void Load(IPackFile* pack);
    // The override surface id for a hit at a point, if any.
    bool FindOverride(const MapCollideHit& hit, const Coord3f& point, uint64_t* surfaceId);

private:
    struct Override {
        uint64_t surfaceId = 0;
        TArray<uint32_t> bits;
    };
    using OverrideList = TArray<Override>;

    static bool Covers(const Override& entry, uint32_t bit);
    static void CopyOverrides(uint32_t count, const MapSurfaceOverride* src, OverrideList* out);
    IMapTerrain* Terrain() const;
    IMapCollide* Collide() const;
    bool TerrainAttribute(float x, float y, SurfaceAttribute* out) const;

    CMap* m_map;
    MapRect m_mapRect;
    TArray<SurfaceAttribute> m_attributes;
    TDictionary<uint64_t, OverrideList> m_terrainOverrides;  // key: x | y << 32
    TDictionary<uint64_t, OverrideList> m_propOverrides;
};

IMapModule* SurfaceLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool SurfaceCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);

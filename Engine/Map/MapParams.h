#pragma once
// The Params module: the map's rectangle, flag word and GUID from the map
// file's 'parm' chunk. The rectangle is the reference of the block grid,
// the terrain and the map's height queries.

#include <cstdint>

#include "Engine/Map/Map.h"

// The size of a terrain chunk in world units; default map sizes are whole multiples of it.
constexpr float CHUNK_DIMS = 3072.0f;

class CMapParams final : public IMapModule {
public:
    CMapParams() = default;

    void ClearParamsFlags(uint32_t bits) { m_flags &= ~bits; }
    void SetParamsFlags(uint32_t bits) { m_flags |= bits; }
    uint32_t GetParamsFlags() const { return m_flags; }
    const uint8_t* GetParamsGuid() const { return m_guid; }
    // The rectangle as the file (or the default) gives it.
    MapRect GetMapRectLocal() const { return m_fileRect; }
    // The file rectangle placed in the world.
    MapRect GetMapRect() const { return m_worldRect; }
    void SetMapRect(const MapRect& rect) { m_worldRect = rect; }

    // Reads the 'parm' chunk; false when the pack has none.
    bool Load(const Matrix43& transform, IPackFile* pack);
    // The default rectangle of a map made without a file; false when the
    // dims are not whole multiples of a terrain chunk.
    bool LoadDefault(const float dims[2]);

private:
    MapRect m_worldRect = {};
    MapRect m_fileRect = {};
    uint32_t m_flags = 0;
    uint8_t m_guid[16] = {};
};

// The bounding rectangle of the placed corners, each coordinate rounded to a whole number.
void MapRectPlace(const Matrix43& transform, MapRect* rect);

IMapModule* MapParamsLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool MapParamsCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);

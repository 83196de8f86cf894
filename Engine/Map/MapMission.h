#pragma once
// The Mission module: the map's interest points (a position, a facing
// direction and a short description each), read from the 'msn' chunk and
// served by index in file order.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/MapModule.h"

// Characters of a description, terminator included.
constexpr unsigned MAP_INTEREST_POINT_DESCRIPTION_CHARS = 128;

struct MapInterestPoint {
    Coord3f position;
    Coord3f forward;
    char16_t description[MAP_INTEREST_POINT_DESCRIPTION_CHARS];
};

class CMapMission final : public IMapModule {
public:
    unsigned GetInterestPointCount() const { return m_points.Count(); }
    // An index not below the count is misuse (asserted).
    void GetInterestPoint(unsigned index, MapInterestPoint* out) const;

    // Appends the chunk's points; a point without a description reads
    // "Old Point", a longer one is cut to the first 127 characters.
    void Load(IPackFile* pack);

private:
    TArray<MapInterestPoint> m_points;
};

IMapModule* MapMissionLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool MapMissionCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);

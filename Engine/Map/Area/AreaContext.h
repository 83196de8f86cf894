#pragma once
// The AREA module: named regions of a map, each with a 64-bit id. Polygon
// areas are floor outlines extruded to a height; volume areas are boxes with
// portals. Answers which area holds a position, under flag filters.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/MapModule.h"
#include "Services/BoxTree/BoxTree.h"

constexpr uint64_t AREA_ID_INVALID = ~uint64_t{0};

enum AreaType : uint32_t {
    AREA_TYPE_POLYGON = 0,
    AREA_TYPE_VOLUME = 1,
};

struct AreaPortalDesc {
    Coord3f position;
    Coord3f rotation;
    Coord3f extents;
};

struct AreaDesc {
    uint32_t type = AREA_TYPE_POLYGON;
    uint32_t floor = 0;
    uint32_t flags = 0;
    // Polygon: the outline, extruded by height toward negative z (up).
    TArray<Coord3f> points;
    float height = 0;
    // Volume: centre and half sizes.
    Coord3f position = {};
    Coord3f extents = {};
    Coord3f interior = {};
    Coord3f exterior = {};
    TArray<AreaPortalDesc> portals;
};

class CAreaInst {
public:
    CAreaInst(uint64_t id, const AreaDesc& desc);

    uint64_t GetId() const { return m_id; }
    uint32_t GetFlags() const { return m_flags; }
    void GetAreaDesc(AreaDesc* out) const;
    // Polygons test x and y only; a volume never holds a point.
    bool ContainsPoint(const Coord3f& point) const;
    BoxTreeBox GetBounds() const;

    CBoxTree::Item* m_handle = nullptr;

private:
    uint64_t m_id;
    uint32_t m_type;
    uint32_t m_floor;
    uint32_t m_flags;
    TArray<Coord3f> m_points;
    float m_height = 0;
    Coord3f m_min = {};
    Coord3f m_max = {};
    Coord3f m_interior = {};
    Coord3f m_exterior = {};
    TArray<AreaPortalDesc> m_portals;
};

class CAreaContext final : public IMapModule {
public:
    CAreaContext();
    ~CAreaContext() override;

    void Advance(float elapsed) { (void)elapsed; }
    uint64_t AddArea(const AreaDesc& desc, uint64_t id);
    void RemoveArea(uint64_t id);
    // The first area (in the spatial index's order) that holds the position,
    // whose flags all lie within allowed and none within excluded; all ones
    // when none does or the position is not finite.
    uint64_t FindAreaAt(const Coord3f& position, uint32_t allowed, uint32_t excluded);
    void GetAreaDescs(TArray<AreaDesc>* out) const;
    void GetAreaDescById(uint64_t id, AreaDesc* out) const;
    void GetAreaIds(TArray<uint64_t>* out) const;
    // Reads the 'area' chunk; records that would break the table are dropped (logged).
    void LoadAreas(unsigned mapType, IPackFile* pack);
    unsigned GetAreaCount() const { return m_areas.Count(); }

private:
    CAreaInst* Find(uint64_t id) const;

    TArray<CAreaInst*> m_areas;  // in the order they were added
    CBoxTree m_tree;
};

// True when (x, y) lies inside the polygon (even-odd rule).
bool AreaPolygonContainsPoint2D(const Coord3f& point, const Coord3f* points, unsigned count);

IMapModule* AreaContextLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool AreaContextCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);

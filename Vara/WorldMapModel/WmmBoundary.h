#pragma once
// The edge of the current instance on the world map: a band opaque along
// the boundary polygon that fades to nothing on a circle 500 map units past
// its farthest point. The geometry is built once, with the first renderer's
// units, and every renderer gets its own mesh of it with its own texture
// scale. Under three points there is no polygon and nothing is drawn; points
// past WMM_BOUNDARY_POINTS_MAX are dropped (the mesh takes 16-bit indices).

#include "Vara/WorldMapModel/WmmModel.h"

constexpr unsigned WMM_BOUNDARY_POINTS_MAX = 21845;  // 3 vertices a point within 16 bits
constexpr uint32_t WMM_BOUNDARY_MATERIAL = 16976861;

class WmmInstanceBoundary final : public WmmModel, public IWmmIcon {
public:
    // Points in continent coordinates.
    WmmInstanceBoundary(const Coord2f* points, unsigned count);
    bool IsBuilt() const { return m_built; }
    const TArray<WmmVertex>& GetVertices() const { return m_vertices; }
    const TArray<uint16_t>& GetIndices() const { return m_indices; }

    IWmmIcon* AsIcon() override { return this; }
    void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) override;
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return m_centre; }
    float GetIconScale(const IWmmRenderer*) const override { return 1.0f; }
    Coord2f GetSize(const IWmmRenderer*) const override;

    // Where a ray from P (relative to the centre) along v meets the circle
    // of radius d around the centre.
    static Coord2f OffsetToCircle(Coord2f p, Coord2f v, float d);

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    void BuildGeometry(const IWmmRenderer* renderer);

    TArray<uint16_t> m_indices{128};
    TArray<Coord2f> m_points;
    Coord2f m_centre{0.0f, 0.0f};
    TArray<WmmVertex> m_vertices;
    bool m_built = false;
};

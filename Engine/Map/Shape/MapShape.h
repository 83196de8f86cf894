#pragma once
// Map shapes: closed regions of the map with a soft edge. Contains answers
// whether a point is inside and with what weight, 1 in the core falling to 0
// at the outer edge; an environment zone's influence at the camera is its
// shape's weight there.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

enum MapShapeKind : unsigned {
    MAP_SHAPE_SPHERE = 0,
    MAP_SHAPE_CYLINDER = 3,
    MAP_SHAPE_EXTRUDED_POLYGON = 4,
    MAP_SHAPE_POLYGON = 5,
    MAP_SHAPE_COMPOUND = 6,
};

class CMapShape {
public:
    virtual ~CMapShape() = default;
    // True when the point is inside, with its weight in 0..1; false leaves
    // the weight alone (the compound writes 0).
    virtual bool Contains(const Coord3f& point, float* weight) const = 0;
    // min x, y, z, max x, y, z
    virtual void GetBounds(float box[6]) const = 0;
    // min x, min y, max x, max y
    virtual void GetBounds2D(float rect[4]) const;
    virtual Coord3f GetCenter() const;
    virtual MapShapeKind QueryType() const = 0;

protected:
    CMapShape() = default;
};

class CMapShapeSphere final : public CMapShape {
public:
    CMapShapeSphere(const Coord3f& center, float inner, float outer) : m_center(center), m_inner(inner), m_outer(outer) {}
    bool Contains(const Coord3f& point, float* weight) const override;
    void GetBounds(float box[6]) const override;
    Coord3f GetCenter() const override { return m_center; }
    MapShapeKind QueryType() const override { return MAP_SHAPE_SPHERE; }
    void SetCenter(const Coord3f& center) { m_center = center; }
    float Inner() const { return m_inner; }
    float Outer() const { return m_outer; }

private:
    Coord3f m_center;
    float m_inner, m_outer;
};

// Upright, from centre z - height to centre z + height.
class CMapShapeCylinder final : public CMapShape {
public:
    CMapShapeCylinder(const Coord3f& center, float height, float inner, float outer)
        : m_center(center), m_height(height), m_inner(inner), m_outer(outer) {}
    bool Contains(const Coord3f& point, float* weight) const override;
    void GetBounds(float box[6]) const override;
    Coord3f GetCenter() const override { return m_center; }
    MapShapeKind QueryType() const override { return MAP_SHAPE_CYLINDER; }
    void SetCenter(const Coord3f& center) { m_center = center; }
    float Height() const { return m_height; }

private:
    Coord3f m_center;
    float m_height, m_inner, m_outer;
};

// An outline in x, y between a bottom and a top height, fading over a
// horizontal distance from its edges and a vertical one from bottom and top.
class CMapShapeExtrudedPolygon final : public CMapShape {
public:
    CMapShapeExtrudedPolygon(const Coord2f* points, unsigned count, float horizontalFade, float verticalFade,
                             const float zRange[2]);
    bool Contains(const Coord3f& point, float* weight) const override;
    void GetBounds(float box[6]) const override;
    MapShapeKind QueryType() const override { return MAP_SHAPE_EXTRUDED_POLYGON; }
    const TArray<Coord2f>& Outline() const { return m_outline; }
    // Replaces the outline; the box follows it.
    void SetOutline(const Coord2f* points, unsigned count);
    float HorizontalFade() const { return m_horizontalFade; }
    float VerticalFade() const { return m_verticalFade; }
    float Bottom() const { return m_bottom; }
    float Top() const { return m_top; }

private:
    float m_box[6];
    TArray<Coord2f> m_outline;
    float m_bottom, m_top, m_verticalFade, m_horizontalFade;
};

// A planar polygon: weight 1 inside its outline seen along its normal's
// largest axis; the distance from its plane is not tested.
class CMapShapePolygon final : public CMapShape {
public:
    CMapShapePolygon(const Coord3f* points, unsigned count);
    bool Contains(const Coord3f& point, float* weight) const override;
    void GetBounds(float box[6]) const override;
    MapShapeKind QueryType() const override { return MAP_SHAPE_POLYGON; }
    const TArray<Coord3f>& Points() const { return m_points; }

private:
    float m_box[6];
    TArray<Coord3f> m_points;
};

// Owns its children; its weight is the largest of theirs.
class CMapShapeCompound final : public CMapShape {
public:
    CMapShapeCompound();
    ~CMapShapeCompound() override;
    bool Contains(const Coord3f& point, float* weight) const override;
    void GetBounds(float box[6]) const override;
    MapShapeKind QueryType() const override { return MAP_SHAPE_COMPOUND; }

    // Adopts the child (a child already there is not added twice).
    void AddChild(CMapShape* child);
    // Deletes the child and nulls the caller's pointer; false when absent.
    bool DeleteChild(CMapShape** child);
    // Gives the child back to the caller; false when absent.
    bool RemoveChild(CMapShape* child);
    void DeleteChildren();
    unsigned ChildCount() const { return m_children.Count(); }
    CMapShape* Child(unsigned i) const { return m_children[i]; }

private:
    void RecomputeBox();
    float m_box[6];
    TArray<CMapShape*> m_children;
};

// A new copy of the same kind (children copied too); null for null.
CMapShape* MapShapeClone(const CMapShape* shape);
void MapShapeDelete(CMapShape* shape);

// The squared distance from p to the segment a-b (parameter clamped to 0..1).
float PointSegmentDistanceSquared2D(const Coord2f& p, const Coord2f& a, const Coord2f& b);

#pragma once
// Debug shapes: the solid, translucent markers the game server (through the
// debug-info context) and developer tools place in the world: sector
// prisms, vertical cylinders, spheres, extruded polygons, spline tubes,
// flat paths, a heat grid of stacked boxes, and cylinders that follow a
// moving position. Each is one render model in a colour given as RGBA
// (red in bits 24 to 31, alpha in 0 to 7: 255 opaque, else translucent),
// attached to the world view's scene through the scene port the view
// installs.
//
// The outlines and meshes are plain functions, so that what a shape is
// made of can be checked without a device.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

struct GrModel;

namespace DebugInfoClient {

// Where the shapes are drawn: the world view's scene (none installed:
// models are built and kept, nothing draws).
class IShapeScene {
public:
    virtual void Attach(GrModel* model) { (void)model; }
    virtual void Detach(GrModel* model) { (void)model; }
    virtual void Move(GrModel* model, const Coord3f& position) { (void)model, (void)position; }

protected:
    ~IShapeScene() = default;
};
void DiSetShapeScene(IShapeScene* scene);

// A triangle list.
struct DiMesh {
    TArray<Coord3f> positions;
    TArray<uint16_t> indices;
};

// The sector's outline: six points over the angle (centred on the
// direction, scaled by the radius), led by the position itself unless the
// angle is a whole turn.
void DiSectorOutline(const Coord3f& position, const float direction[2], float radius, float angle,
                     TArray<Coord2f>* out);
// Walls between bottom and top along the outline, the closing edge
// included; false for fewer than 3 points.
bool DiPolygonPrism(const Coord2f* points, unsigned count, float bottom, float top, DiMesh* out);
// The Catmull-Rom tube through the control points (at least 4): each span
// in ceil(length / 12) segments, 4 to 10.
unsigned DiSplineSpanSegments(float spanLength);
bool DiSplineTube(const Coord3f* points, unsigned count, float radius, DiMesh* out);
// A flat ribbon along the points (at least 2), half the width each side.
bool DiPathRibbon(const Coord3f* points, unsigned count, float width, DiMesh* out);
// A heat-grid cell's alpha: clamp(v / 2, 0, 1) * 0.6; cells at 0.075 or
// less are not drawn.
float DiHeatCellAlpha(float value);
constexpr float DI_HEAT_CELL_MIN_ALPHA = 0.075f;

// One shape's render model, attached while the shape lives.
class CShape {
public:
    // Takes the model's reference; null (nothing to draw) is allowed.
    explicit CShape(GrModel* model);
    ~CShape();
    CShape(const CShape&) = delete;
    CShape& operator=(const CShape&) = delete;
    GrModel* GetModel() const { return m_model; }

    static CShape* SectorPrism(const Coord3f& position, const float direction[2], float height, float radius,
                               float angle, uint32_t rgba);
    static CShape* PolygonPrism(const Coord2f* points, unsigned count, float bottom, float top, uint32_t rgba);
    static CShape* Cylinder(const float centre[2], float bottom, float top, float radius, uint32_t rgba);
    static CShape* Sphere(const Coord3f& centre, float radius, uint32_t rgba);
    static CShape* SplineTube(const Coord3f points[4], uint32_t rgba);
    static CShape* Path(const Coord3f* points, unsigned count, uint32_t rgba, float width);

private:
    GrModel* m_model;
};

// The heat grid: boxes stacked five high over every warm cell.
class CHeatGrid {
public:
    CHeatGrid(const Coord3f& origin, float cellSize, uint32_t columns, uint32_t rgb, const float* values,
              unsigned count);
    ~CHeatGrid();
    CHeatGrid(const CHeatGrid&) = delete;
    CHeatGrid& operator=(const CHeatGrid&) = delete;
    unsigned GetBoxCount() const { return m_boxes.Count(); }

private:
    TArray<GrModel*> m_boxes;
};

// A cylinder that follows a position; hidden until shown.
class CMovingShape {
public:
    using PositionProc = bool (*)(void* owner, Coord3f* position);
    CMovingShape(uint32_t ownerId, void* owner, float height, float radius, uint32_t rgba, PositionProc callback);
    ~CMovingShape();
    CMovingShape(const CMovingShape&) = delete;
    CMovingShape& operator=(const CMovingShape&) = delete;

    uint32_t GetOwnerId() const { return m_ownerId; }
    bool IsShown() const { return m_model != nullptr; }
    void Show(bool shown);
    // Moves the shown cylinder to the callback's position.
    void Update();
    bool GetPosition(Coord3f* position) const { return m_callback(m_owner, position); }

private:
    uint32_t m_ownerId;
    void* m_owner;
    float m_height;
    float m_radius;
    uint32_t m_rgba;
    PositionProc m_callback;
    GrModel* m_model = nullptr;
};

}  // namespace DebugInfoClient

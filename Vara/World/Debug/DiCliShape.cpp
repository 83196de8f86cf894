// The debug shapes' outlines, meshes and models.

#include "Vara/World/Debug/DiCliShape.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"

namespace DebugInfoClient {

namespace {

// Turns shape parameters into triangle meshes or built-in solids, makes coloured render models of
// them and attaches these to the installed scene. The geometry functions fill a DiMesh and return
// false on unusable input; the CShape factories send the mesh through MeshModel, or call an engine
// builder, and still return a shape when there is no model. Shapes own their model references and
// detach before they release. All of them use the current s_scene and none remembers where it was
// attached, so the scene has to be installed before shapes are made and stay until they are gone.
class CNoScene final : public IShapeScene {};
CNoScene s_noScene;
// Never null, so callers use it without a test: DiSetShapeScene puts the do-nothing scene back
// when given null.
IShapeScene* s_scene = &s_noScene;

// DiSectorOutline compares angles with exactly this float, so a sector of 6.28 still counts as
// open and gets its centre point.
constexpr float WHOLE_TURN = 6.2831855f;
constexpr unsigned CYLINDER_SEGMENTS = 10;
constexpr unsigned SPHERE_SLICES = 10, SPHERE_RINGS = 10;
constexpr unsigned TUBE_SIDES = 6;
constexpr float TUBE_RADIUS = 2.0f;
constexpr unsigned SPAN_LENGTH_SAMPLES = 16;

// RGBA (red high) to the device's ARGB.
uint32_t Argb(uint32_t rgba) { return (rgba & 0xFF) << 24 | rgba >> 8; }

// Without a device (a client without graphics) shapes keep no model.
bool CanBuild() { return GrDeviceIsAvailable(); }

// The caller owns the returned reference and releases it after building. The colour 0xFF000080,
// red at half alpha, reaches the device as 0x80FF0000.
GrMaterial* ColorMaterial(uint32_t rgba) { return GrBuildColorMaterial(Argb(rgba), 0, 0, MemCategoryGetGr(), 0); }

// The model in the material, attached to the scene.
GrModel* Attached(GrModel* model) {
    // A builder that gave no model passes null through here, so callers can wrap the build call
    // directly.
    if (model)
        s_scene->Attach(model);
    return model;
}

GrModel* MeshModel(const DiMesh& mesh, uint32_t rgba) {
    if (!CanBuild())
        return nullptr;
    GrMaterial* material = ColorMaterial(rgba);
    GrModel* model = GrBuildMeshModel(mesh.positions.Data(), mesh.positions.Count(), mesh.indices.Data(),
                                      mesh.indices.Count(), material);
    // Only this function's own reference is dropped, whether or not the model was built.
    if (material)
        material->Release();
    return Attached(model);
}

// Takes the corners in order around the quad and splits it along a-c. Indices are cut to 16 bits,
// so callers must limit their vertex counts first.
void AddQuad(DiMesh* mesh, unsigned a, unsigned b, unsigned c, unsigned d) {
    for (unsigned index : {a, b, c, a, c, d})
        mesh->indices.Add(static_cast<uint16_t>(index));
}

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only bend the curve. Neighbouring spans
// therefore meet exactly at their shared point.
Coord3f CatmullRom(const Coord3f& p0, const Coord3f& p1, const Coord3f& p2, const Coord3f& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    const auto axis = [&](float a, float b, float c, float d) {
        return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)};
}

float Distance(const Coord3f& a, const Coord3f& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void DiSetShapeScene(IShapeScene* scene) { s_scene = scene ? scene : &s_noScene; }

void DiSectorOutline(const Coord3f& position, const float direction[2], float radius, float angle,
                     TArray<Coord2f>* out) {
    out->Clear();
    if (angle < WHOLE_TURN)
        out->Add({position.x, position.y});
    // The direction is not normalized: its length scales the radius. Each point is this vector
    // turned by t, so an angle of 1 gives turns of -0.5, -0.3, -0.1, 0.1, 0.3 and 0.5. On a whole
    // turn the first and last points fall together, up to rounding.
    const float rx = direction[0] * radius, ry = direction[1] * radius;
    for (unsigned i = 0; i < 6; ++i) {
        const float t = static_cast<float>(i) * angle / 5.0f - angle / 2.0f;
        out->Add({position.x + rx * std::cos(t) - ry * std::sin(t), position.y + ry * std::cos(t) + rx * std::sin(t)});
    }
}

bool DiPolygonPrism(const Coord2f* points, unsigned count, float bottom, float top, DiMesh* out) {
    out->positions.Clear();
    out->indices.Clear();
    // Two vertices per point: 0x7FFF points make 65534, which 16-bit indices still reach.
    if (count < 3 || count > 0x7FFF)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        out->positions.Add({points[i].x, points[i].y, bottom});
        out->positions.Add({points[i].x, points[i].y, top});
    }
    for (unsigned i = 0; i < count; ++i) {
        // Point i owns vertices 2i (bottom) and 2i + 1 (top). With four points the last wall wraps
        // to the first and uses 6, 0, 1, 7.
        const unsigned next = (i + 1) % count;
        AddQuad(out, 2 * i, 2 * next, 2 * next + 1, 2 * i + 1);
    }
    return true;
}

// A length of 30 gives 3, raised to 4; 100 gives 9; 500 gives 42, held to 10. The upper bound is
// tested before the cast, since converting a float too large for unsigned is undefined.
unsigned DiSplineSpanSegments(float spanLength) {
    const float segments = std::ceil(spanLength / 12.0f);
    // A length that is no number (bad control points) takes the fewest.
    if (!(segments > 4.0f))
        return 4;
    return segments >= 10.0f ? 10u : static_cast<unsigned>(segments);
}

bool DiSplineTube(const Coord3f* points, unsigned count, float radius, DiMesh* out) {
    out->positions.Clear();
    out->indices.Clear();
    if (count < 4)
        return false;
    // The centre line: each span between points 1..count-2, measured by
    // sampling, then cut into its segments.
    TArray<Coord3f> line;
    // The first and last control points only shape the ends, so four points give one span, from
    // points[1] to points[2].
    for (unsigned span = 1; span + 2 < count; ++span) {
        const Coord3f &p0 = points[span - 1], &p1 = points[span], &p2 = points[span + 1], &p3 = points[span + 2];
        float length = 0;
        Coord3f previous = p1;
        for (unsigned s = 1; s <= SPAN_LENGTH_SAMPLES; ++s) {
            const Coord3f at = CatmullRom(p0, p1, p2, p3, static_cast<float>(s) / SPAN_LENGTH_SAMPLES);
            length += Distance(previous, at);
            previous = at;
        }
        const unsigned segments = DiSplineSpanSegments(length);
        // Later spans skip s = 0, which would repeat the end of the span before and leave two
        // rings in one place.
        for (unsigned s = line.Count() ? 1 : 0; s <= segments; ++s)
            line.Add(CatmullRom(p0, p1, p2, p3, static_cast<float>(s) / static_cast<float>(segments)));
    }
    // The limit allows 10922 line points, or 65532 vertices. It is tested before any vertex is
    // added, so a failure leaves the mesh empty.
    if (line.Count() < 2 || line.Count() * TUBE_SIDES > 0xFFFF)
        return false;
    // A ring of sides around each line point, across the local direction.
    for (unsigned i = 0; i < line.Count(); ++i) {
        // The direction runs from the previous point to the next; at either end the point itself
        // stands in for the missing neighbour.
        const Coord3f& a = line[i > 0 ? i - 1 : 0];
        const Coord3f& b = line[i + 1 < line.Count() ? i + 1 : i];
        float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& axis : d)
            axis = dl > 0 ? axis / dl : 0;
        // Any vector across the direction, then the third by cross product.
        float u[3] = {-d[1], d[0], 0};
        float ul = std::sqrt(u[0] * u[0] + u[1] * u[1]);
        // A vertical direction has no part in the xy plane to turn, so the x axis is taken, which
        // also avoids dividing by almost nothing.
        if (ul < 1e-4f) {
            u[0] = 1, u[1] = 0, ul = 1;
        }
        for (float& axis : u)
            axis /= ul;
        const float w[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
        for (unsigned side = 0; side < TUBE_SIDES; ++side) {
            const float t = WHOLE_TURN * static_cast<float>(side) / TUBE_SIDES;
            const float c = std::cos(t) * radius, s = std::sin(t) * radius;
            out->positions.Add({line[i].x + u[0] * c + w[0] * s, line[i].y + u[1] * c + w[1] * s,
                                line[i].z + u[2] * c + w[2] * s});
        }
    }
    for (unsigned i = 0; i + 1 < line.Count(); ++i)
        for (unsigned side = 0; side < TUBE_SIDES; ++side) {
            // Side 5 joins side 0 to close the tube. Six line points make 36 vertices and five
            // bands of six quads, 180 indices.
            const unsigned next = (side + 1) % TUBE_SIDES;
            AddQuad(out, i * TUBE_SIDES + side, i * TUBE_SIDES + next, (i + 1) * TUBE_SIDES + next,
                    (i + 1) * TUBE_SIDES + side);
        }
    return true;
}

bool DiPathRibbon(const Coord3f* points, unsigned count, float width, DiMesh* out) {
    out->positions.Clear();
    out->indices.Clear();
    if (count < 2 || count > 0x7FFF)
        return false;
    const float half = width / 2;
    for (unsigned i = 0; i < count; ++i) {
        // Inner points take their direction from both neighbours, so the pieces before and after a
        // corner share one edge.
        const Coord3f& a = points[i > 0 ? i - 1 : 0];
        const Coord3f& b = points[i + 1 < count ? i + 1 : i];
        float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Neighbours at the same x and y give no direction; the x axis then keeps the ribbon's
        // width.
        dx = length > 0 ? dx / length : 1;
        dy = length > 0 ? dy / length : 0;
        out->positions.Add({points[i].x - dy * half, points[i].y + dx * half, points[i].z});
        out->positions.Add({points[i].x + dy * half, points[i].y - dx * half, points[i].z});
    }
    for (unsigned i = 0; i + 1 < count; ++i)
        AddQuad(out, 2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2);
    return true;
}

// Values from 2 upwards stay at 0.6 and negative ones at 0. A value of 0.25 gives 0.075, just at
// the limit that is not drawn.
float DiHeatCellAlpha(float value) { return std::clamp(value * 0.5f, 0.0f, 1.0f) * 0.6f; }

// ---- Shapes ----

CShape::CShape(GrModel* model) : m_model(model) {}

CShape::~CShape() {
    if (!m_model)
        return;
    // Detached first, because the release may drop the last reference while the scene still lists
    // the model.
    s_scene->Detach(m_model);
    m_model->Release();
}

CShape* CShape::SectorPrism(const Coord3f& position, const float direction[2], float height, float radius,
                            float angle, uint32_t rgba) {
    TArray<Coord2f> outline;
    DiSectorOutline(position, direction, radius, angle, &outline);
    // The prism is centred on the position's height: z = 100 with height 40 reaches from 80 to
    // 120.
    return PolygonPrism(outline.Data(), outline.Count(), position.z - height / 2, position.z + height / 2, rgba);
}

CShape* CShape::PolygonPrism(const Coord2f* points, unsigned count, float bottom, float top, uint32_t rgba) {
    DiMesh mesh;
    // The caller owns the shape returned. It is made even when the outline is refused or there is
    // no device, and then holds a null model.
    return MemNew<CShape>(MemCategoryGetVara(), DiPolygonPrism(points, count, bottom, top, &mesh)
                                                    ? MeshModel(mesh, rgba)
                                                    : nullptr);
}

CShape* CShape::Cylinder(const float centre[2], float bottom, float top, float radius, uint32_t rgba) {
    if (!CanBuild())
        return MemNew<CShape>(MemCategoryGetVara(), nullptr);
    GrMaterial* material = ColorMaterial(rgba);
    const float z[2] = {bottom, top};
    GrModel* model = GrBuildCylinderModel(centre, z, radius, CYLINDER_SEGMENTS, material, 0);
    if (material)
        material->Release();
    return MemNew<CShape>(MemCategoryGetVara(), Attached(model));
}

CShape* CShape::Sphere(const Coord3f& centre, float radius, uint32_t rgba) {
    if (!CanBuild())
        return MemNew<CShape>(MemCategoryGetVara(), nullptr);
    GrMaterial* material = ColorMaterial(rgba);
    GrModel* model = GrBuildSphereModel(&centre, SPHERE_SLICES, radius, SPHERE_RINGS, material);
    if (material)
        material->Release();
    return MemNew<CShape>(MemCategoryGetVara(), Attached(model));
}

CShape* CShape::SplineTube(const Coord3f points[4], uint32_t rgba) {
    DiMesh mesh;
    return MemNew<CShape>(MemCategoryGetVara(),
                          DiSplineTube(points, 4, TUBE_RADIUS, &mesh) ? MeshModel(mesh, rgba) : nullptr);
}

CShape* CShape::Path(const Coord3f* points, unsigned count, uint32_t rgba, float width) {
    DiMesh mesh;
    return MemNew<CShape>(MemCategoryGetVara(),
                          DiPathRibbon(points, count, width, &mesh) ? MeshModel(mesh, rgba) : nullptr);
}

// ---- The heat grid ----

CHeatGrid::CHeatGrid(const Coord3f& origin, float cellSize, uint32_t columns, uint32_t rgb, const float* values,
                     unsigned count) {
    // Zero columns would divide by zero below; in both cases the grid stays empty.
    if (!columns || !CanBuild())
        return;
    // An incomplete last row is left out: 23 values in 5 columns draw 4 rows and ignore the last 3
    // values.
    const unsigned rows = count / columns;
    for (unsigned j = 0; j < rows; ++j)
        for (unsigned i = 0; i < columns; ++i) {
            const float alpha = DiHeatCellAlpha(values[j * columns + i]);
            if (alpha <= DI_HEAT_CELL_MIN_ALPHA)
                continue;
            // The 24-bit colour moves up to make room for alpha in the low byte, rounded to
            // nearest: 0.6 becomes 153.
            const uint32_t rgba = (rgb & 0xFFFFFF) << 8 | static_cast<uint32_t>(alpha * 255.0f + 0.5f);
            GrMaterial* material = ColorMaterial(rgba);
            // The five boxes of a cell share one material and have their centres at -400, -200, 0,
            // 200 and 400 from the origin's height.
            for (int k = -2; k <= 2; ++k) {
                const Coord3f centre = {origin.x + static_cast<float>(i) * cellSize,
                                        origin.y + static_cast<float>(j) * cellSize, origin.z + 200.0f * k};
                const Coord3f lo = {centre.x - cellSize, centre.y - cellSize, centre.z - cellSize};
                const Coord3f hi = {centre.x + cellSize, centre.y + cellSize, centre.z + cellSize};
                // Only models that were built are kept, so the destructor needs no null test.
                if (GrModel* box = Attached(GrBuildBoxModel(&lo, &hi, material)))
                    m_boxes.Add(box);
            }
            if (material)
                material->Release();
        }
}

CHeatGrid::~CHeatGrid() {
    for (GrModel* box : m_boxes) {
        s_scene->Detach(box);
        box->Release();
    }
}

// ---- Moving shapes ----

CMovingShape::CMovingShape(uint32_t ownerId, void* owner, float height, float radius, uint32_t rgba,
                           PositionProc callback)
    : m_ownerId(ownerId), m_owner(owner), m_height(height), m_radius(radius), m_rgba(rgba), m_callback(callback) {
    ASSERTMSG(ownerId, "owner");
    ASSERTMSG(callback, "callback");
}

CMovingShape::~CMovingShape() { Show(false); }

// The model pointer is itself the shown state. If no model can be built the shape stays hidden,
// and a later call tries again.
void CMovingShape::Show(bool shown) {
    if (shown == IsShown())
        return;
    if (!shown) {
        s_scene->Detach(m_model);
        m_model->Release();
        m_model = nullptr;
        return;
    }
    // A cylinder about the origin reaching down by the height, moved to
    // the position each frame.
    if (!CanBuild())
        return;
    const TRef<GrMaterial> material = TRef<GrMaterial>::Adopt(ColorMaterial(m_rgba));
    // The followed position marks the top: at z = 100 a height of 20 fills 80 to 100.
    const float centre[2] = {0, 0}, z[2] = {-m_height, 0};
    m_model = Attached(GrBuildCylinderModel(centre, z, m_radius, CYLINDER_SEGMENTS, material.Get(), 0));
    // Places the new model at once, so that it does not wait at the origin for the next frame's
    // update.
    Update();
}

void CMovingShape::Update() {
    Coord3f position;
    // A hidden shape does not call the callback, and when the callback returns false the cylinder
    // stays where it was.
    if (m_model && m_callback(m_owner, &position))
        s_scene->Move(m_model, position);
}

}  // namespace DebugInfoClient

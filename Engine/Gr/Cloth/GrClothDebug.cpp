/*
 * Draws a cloth's simulation state through caller-supplied hooks: constraints, vertex frames and
 * colliders, each group picked by a flag. GrClothDebugDraw holds the cloth's lock throughout, so
 * the hooks run under it, and it reads the current half of the active level's points. A hook left
 * null drops its shapes without an error.
 */
#include <bit>
#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/Scene/GrObstacle.h"

namespace {

constexpr uint32_t CONSTRAINT_COLOR = 0xFF00FF00;
constexpr uint32_t WELD_COLOR = 0xFFFFFF00;
constexpr uint32_t NORMAL_COLOR = 0xFF0000FF;
constexpr uint32_t TANGENT_COLOR = 0xFFFF0000;
constexpr uint32_t BITANGENT_COLOR = 0xFF00FFFF;
constexpr uint32_t COLLIDER_COLOR = 0xFFFF00FF;
constexpr float END_BOX = 0.05f;
constexpr float WELD_BOX = 0.15f;

// Set once by a debugging tool before drawing; read on the drawing thread.
GrClothDebugHooks s_hooks{};

void Line(const Coord3f& from, const Coord3f& to, uint32_t color) {
    if (s_hooks.line)
        s_hooks.line(from, to, color);
}

void Box(const Coord3f& centre, float halfSize, uint32_t color) {
    if (s_hooks.box)
        s_hooks.box(centre, halfSize, color);
}

// A vector no longer than 1e-6 gives zero, so a degenerate input draws a zero-length line instead
// of dividing by zero.
Coord3f Direction(const Coord3f& v) {
    const float lengthSq = MathDot(v, v);
    return lengthSq > 1e-12f ? v * (1.0f / std::sqrt(lengthSq)) : Coord3f{0, 0, 0};
}

void DrawConstraints(ClothPointSet& cps) {
    const Coord3f* p = cps.Current();
    for (uint32_t i = 0; i < cps.constraints.Count(); ++i) {
        const ClothConstraint& k = cps.constraints[i];
        // Entries from weldStart on are welds, whose ends the solver copies together, so one box
        // at the first end is enough.
        if (i >= cps.weldStart) {
            Box(p[k.index[0]], WELD_BOX, WELD_COLOR);
            continue;
        }
        const Coord3f mid = (p[k.index[0]] + p[k.index[1]]) * 0.5f;
        // The line has the rest length, not the current one: for points 3 apart with a rest length
        // of 2 it stops 0.5 short of each, which shows the stretch.
        const Coord3f half = Direction(p[k.index[1]] - p[k.index[0]]) * (0.5f * MathHalfIeeeToFloat(k.restLength));
        Line(mid - half, mid + half, CONSTRAINT_COLOR);
        Box(mid - half, END_BOX, CONSTRAINT_COLOR);
        Box(mid + half, END_BOX, CONSTRAINT_COLOR);
    }
}

void DrawFrames(GrCloth& c, ClothPointSet& cps) {
    const Coord3f* p = cps.Current();
    const bool tangents = c.m_flags & GR_CLOTH_TANGENT_FRAME;
    for (uint32_t i = 0; i < cps.count && i < c.m_normals.Count(); ++i) {
        Line(p[i], p[i] + Direction(c.m_normals[i]), NORMAL_COLOR);
        if (tangents) {
            Line(p[i], p[i] + Direction(c.m_tangents[i]), TANGENT_COLOR);
            Line(p[i], p[i] + Direction(c.m_bitangents[i]), BITANGENT_COLOR);
        }
    }
}

void DrawCollider(const IGrObstacle& collider) {
    const GrObstacleRecord& rec = collider.GetRecord();
    const Matrix43& m = rec.toWorld;
    const Coord3f P{m.m[0][3], m.m[1][3], m.m[2][3]};
    // The axis, the scaled radius and the length held as float bits in reserved are read just as
    // GrClothCollide reads them; the two must change together.
    const Coord3f A = Direction(Coord3f{m.m[0][2], m.m[1][2], m.m[2][2]} * -1.0f);
    const Coord3f first{m.m[0][0], m.m[1][0], m.m[2][0]};
    const float r = rec.radius * std::sqrt(MathDot(first, first));
    if (rec.shape == GR_CLOTH_COLLIDER_CAPSULE || rec.shape == GR_CLOTH_COLLIDER_CYLINDER) {
        const Coord3f end = P + A * std::bit_cast<float>(rec.reserved);
        Line(P, end, COLLIDER_COLOR);
        Box(P, r, COLLIDER_COLOR);
        Box(end, r, COLLIDER_COLOR);
        return;
    }
    Box(P, r, COLLIDER_COLOR);
}

}  // namespace

void GrClothSetDebugHooks(const GrClothDebugHooks& hooks) { s_hooks = hooks; }

void GrClothDebugDraw(GrCloth* cloth, uint32_t flags) {
    GrCloth& c = *GrClothCheck(cloth);
    CCriticalSectionScope scope(c.Lock());
    ClothPointSet& cps = c.m_cps[c.m_lodLevel];
    if (flags & GR_CLOTH_DEBUG_CONSTRAINTS)
        DrawConstraints(cps);
    if (flags & GR_CLOTH_DEBUG_NORMALS)
        DrawFrames(c, cps);
    if (flags & GR_CLOTH_DEBUG_COLLIDERS)
        for (IGrObstacle* collider : c.m_colliders)
            DrawCollider(*collider);
}

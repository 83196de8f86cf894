/*
 * Runs the cloth simulation, a position-based solver with a fixed time step. GrClothUpdate gathers
 * what is needed from the model, and GrClothAdvance, under the cloth's lock, moves the points with
 * the placement and takes at most one step when the step timer runs out. GrClothStep integrates,
 * sets the locked points from the skin, then repeats constraints, attraction and collision; bounds
 * and normals are derived from the result. The step functions take no lock themselves, so their
 * callers must hold it.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Atomic.h"
#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrObstacle.h"

namespace {

GrModelGetSkinningProc s_skinningProc = nullptr;

constexpr float RELAXATION = 0.4f;
constexpr float DISTANCE_GUARD = 1e-6f;
constexpr float TELEPORT_SQ = GR_CLOTH_TELEPORT_DISTANCE * GR_CLOTH_TELEPORT_DISTANCE;

float Length(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }

Coord3f Column(const Matrix43& m, unsigned c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

Coord3f Translation(const Matrix43& m) { return Column(m, 3); }

float RowLength(const Matrix43& m, unsigned r) {
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}

// The placement's scale: 1 for a rigid placement, else the longest row.
float PlacementScale(const Matrix43& m) {
    float scale = RowLength(m, 0);
    for (unsigned r = 1; r < 3; ++r)
        scale = std::fmax(scale, RowLength(m, r));
    // Rounding in a rotation must not count as a scale, or the rest lengths would be rescaled by
    // noise.
    return std::fabs(scale - 1.0f) < 1e-6f ? 1.0f : scale;
}

// Pushes x out of the sphere (centre, r); a point exactly on it stays.
void PushOutOfSphere(Coord3f* x, const Coord3f& centre, float r) {
    const Coord3f d = *x - centre;
    const float lengthSq = MathDot(d, d);
    // The guard keeps the division finite when x is at the centre; d is zero then, so the point
    // stays there.
    if (lengthSq < r * r)
        *x = centre + d * (r / (std::sqrt(lengthSq) + DISTANCE_GUARD));
}

// Pushes x radially out of the infinite cylinder about the axis through P.
void PushOutOfAxis(Coord3f* x, const Coord3f& P, const Coord3f& A, float t, float r) {
    const Coord3f onAxis = P + A * t;
    const Coord3f e = *x - onAxis;
    const float lengthSq = MathDot(e, e);
    if (lengthSq < r * r)
        *x = onAxis + e * (r / (std::sqrt(lengthSq) + DISTANCE_GUARD));
}

void SolveConstraints(GrCloth& c, ClothPointSet& cps) {
    Coord3f* p = cps.Current();
    const float bias = c.m_endBias;
    for (uint32_t i = 0; i < cps.weldStart; ++i) {
        const ClothConstraint& k = cps.constraints[i];
        Coord3f& pa = p[k.index[0]];
        Coord3f& pb = p[k.index[1]];
        const Coord3f d = pb - pa;
        const float w = Length(d);
        const float rest = MathHalfIeeeToFloat(k.restLength);
        const float s = rest < w ? c.m_stretchStiffness : c.m_compressionStiffness;
        // At a distance of 1 or less the direction is left unnormalized, which avoids dividing by
        // zero; coincident points get no correction.
        const float inverse = w > 1.0f ? 1.0f / w : 1.0f;
        // Points 3 apart with a rest length of 2 and stiffness 1 give a correction 0.4 long; both
        // ends move by it and end up 2.2 apart. A negative w - rest pushes the points apart
        // instead.
        const Coord3f corr = d * (inverse * RELAXATION * (w - rest) * s);
        // The shares add up to 2, so the total correction equals the unbiased one. In the same
        // example a bias of 0.5 moves the first end 0.2 and the second 0.6; at 0 the first end
        // stays put.
        if (k.type == GR_CLOTH_CONSTRAINT_BIASED) {
            pa = pa + corr * bias;
            pb = pb - corr * (2.0f - bias);
        } else {
            pa = pa + corr;
            pb = pb - corr;
        }
    }
    // Welds come last so that the copy overrides whatever the constraints did to the first end;
    // index[1] decides.
    for (uint32_t i = cps.weldStart; i < cps.constraints.Count(); ++i)
        p[cps.constraints[i].index[0]] = p[cps.constraints[i].index[1]];
}

// Verlet integration: velocity is implied by the difference between the two halves, so changing
// one half alone also changes the velocity. Damping 0 keeps nearly all of it, damping 1 keeps 0.3.
void Integrate(GrCloth& c, ClothPointSet& cps, const Coord3f& a) {
    const float k = 0.999999f - 0.699999f * c.m_damping;
    const float dt = GR_CLOTH_STEP_SECONDS;
    const Coord3f gain = a * (dt * dt);
    const Coord3f* current = cps.Current();
    Coord3f* previous = cps.Previous();
    // The new position overwrites the oldest one, then the swap makes it current. With k near 1, a
    // point that went from 1 to 3 lands on 5, plus the gain.
    for (uint32_t i = 0; i < cps.count; ++i)
        previous[i] = current[i] + (current[i] - previous[i]) * k + gain;
    cps.Swap();
}

// Must run after Integrate: it writes the current half, which before the swap is the one about to
// become the previous half.
void SkinLocked(GrCloth& c, ClothPointSet& cps, const ClothSkin& skin) {
    Matrix43 m;
    for (uint32_t i = 0; i < cps.lockedRest.Count(); ++i) {
        GrClothBlend(c, skin, i, &m);
        cps.lockedTargets[i] = GrClothTransformPoint(m, cps.lockedRest[i]);
    }
    ClothCopyPoints(cps.Current(), cps.lockedTargets.Data(), cps.lockedTargets.Count());
}

// The targets depend only on the pose, so they are computed once per step and reused by Attract in
// each iteration.
void AttractTargets(GrCloth& c, const ClothSkin& skin) {
    c.m_attractTargets.SetCount(c.m_attractions.Count());
    Matrix43 m;
    for (uint32_t k = 0; k < c.m_attractions.Count(); ++k) {
        GrClothBlend(c, skin, c.m_numLockedVerts + k, &m);
        c.m_attractTargets[k] = GrClothTransformPoint(m, c.m_restPositions[c.m_attractions[k].vertex]);
    }
}

void Attract(GrCloth& c, ClothPointSet& cps, bool snap) {
    Coord3f* p = cps.Current();
    for (uint32_t k = 0; k < c.m_attractions.Count(); ++k) {
        Coord3f& x = p[c.m_attractions[k].vertex];
        if (snap) {
            x = c.m_attractTargets[k];
            continue;
        }
        // Capped at 1 so that a high rate lands on the target instead of passing it. The pull
        // repeats per iteration: at f = 0.5, two pulls alone leave a quarter of the distance.
        const float f = std::fmin(1.0f, c.m_attractions[k].rate * GR_CLOTH_STEP_SECONDS);
        x = x + (c.m_attractTargets[k] - x) * f;
    }
}

void UpdateBounds(GrCloth& c, ClothPointSet& cps) {
    const Coord3f* p = cps.Current();
    float lo[4] = {p[0].x, p[0].y, p[0].z, 0};
    float hi[4] = {p[0].x, p[0].y, p[0].z, 0};
    for (uint32_t i = 1; i < cps.count; ++i) {
        const float v[3] = {p[i].x, p[i].y, p[i].z};
        for (unsigned a = 0; a < 3; ++a) {
            lo[a] = std::fmin(lo[a], v[a]);
            hi[a] = std::fmax(hi[a], v[a]);
        }
    }
    GrDynasetSetBoundsMinMax(&c, lo, hi, true);
}

void Normalize(Coord3f* v) {
    const float lengthSq = MathDot(*v, *v);
    if (lengthSq > 1e-24f)
        *v = *v * (1.0f / std::sqrt(lengthSq));
}

// Works on unnormalized sums, so it must run before Normalize; the two ends of a weld then share
// one vector and the seam does not shade as a crease.
void ShareAcrossWelds(const ClothPointSet& cps, TArray<Coord3f>& n) {
    for (uint32_t i = cps.weldStart; i < cps.constraints.Count(); ++i) {
        const ClothConstraint& k = cps.constraints[i];
        n[k.index[1]] = n[k.index[1]] + n[k.index[0]];
        n[k.index[0]] = n[k.index[1]];
    }
}

// Swapping retires the latest frame to the previous array without copying; the reused array is
// zeroed because the callers add into it.
void RestartFrame(TArray<Coord3f>& now, TArray<Coord3f>& before) {
    ASSERTMSG(now.Count() == before.Count(), "a.Count() == b.Count()");
    std::swap(now, before);
    std::memset(now.Data(), 0, sizeof(Coord3f) * now.Count());
}

// Tangents follow the first texture-coordinate set; without one they stay 0.
void AccumulateTangents(GrCloth& c, const Coord3f* p, const TArray<uint16_t>& indices, uint32_t n) {
    const uint32_t sets = c.m_uvSets;
    if (!sets)
        return;
    for (uint32_t t = 0; t + 2 < n; t += 3) {
        const uint16_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const float* uv0 = &c.m_texCoords[i0 * 2 * sets];
        const float* uv1 = &c.m_texCoords[i1 * 2 * sets];
        const float* uv2 = &c.m_texCoords[i2 * 2 * sets];
        const float du1 = uv1[0] - uv0[0], dv1 = uv1[1] - uv0[1];
        const float du2 = uv2[0] - uv0[0], dv2 = uv2[1] - uv0[1];
        const float det = du2 * dv1 - dv2 * du1;
        // A triangle without texture area has no tangent direction.
        if (!(std::fabs(det) > 1e-20f))
            continue;
        const Coord3f e1 = p[i1] - p[i0], e2 = p[i2] - p[i0];
        // Solves edge = tangent * du + bitangent * dv for both edges. With texture offsets (1, 0)
        // and (0, 1), det is -1, the tangent comes out as e1 and the bitangent as e2.
        const Coord3f tangent = (e2 * dv1 - e1 * dv2) * (1.0f / det);
        const Coord3f bitangent = (e2 * du1 - e1 * du2) * (1.0f / -det);
        for (uint16_t v : {i0, i1, i2}) {
            c.m_tangents[v] = c.m_tangents[v] + tangent;
            c.m_bitangents[v] = c.m_bitangents[v] + bitangent;
        }
    }
}

}  // namespace

// The release store pairs with the acquire load in GrClothGetSkin. A null procedure is allowed and
// makes cloths follow their placement.
void GrClothSetSkinningProc(GrModelGetSkinningProc proc) { AtomicStoreRelease(&s_skinningProc, proc); }

Coord3f GrClothTransformPoint(const Matrix43& m, const Coord3f& p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
            m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

Coord3f GrClothTransformVector(const Matrix43& m, const Coord3f& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// out keeps a pointer to placement, so that matrix must outlive the skin. A procedure that fails
// may have left fields set, so they are cleared again.
void GrClothGetSkin(GrModel* model, uint32_t submodelIndex, const Matrix43& placement, ClothSkin* out) {
    out->skinning = {};
    out->placement = &placement;
    const GrModelGetSkinningProc proc = AtomicLoadAcquire(&s_skinningProc);
    if (!proc || !proc(model, submodelIndex, &out->skinning) || !out->skinning.bones || !out->skinning.remap)
        out->skinning = {};
}

void GrClothBlend(const GrCloth& cloth, const ClothSkin& skin, uint32_t group, Matrix43* out) {
    std::memset(out, 0, sizeof *out);
    const ClothVertexGroup& g = cloth.m_vertGroups[group];
    const GrModelSkinning& s = skin.skinning;
    for (uint32_t k = 0; k < g.memberCount; ++k) {
        const GrClothGroupMember& member = cloth.m_members[g.firstMember + k];
        const Matrix43* bone = skin.placement;
        // A slot passes through remap to a bone index, and both are range-checked. A slot that
        // fails uses the placement; this is reported only when there are bones, since without them
        // it is the normal case.
        if (member.boneSlot < s.remapCount && s.remap[member.boneSlot] < s.boneCount)
            bone = &s.bones[s.remap[member.boneSlot]];
        else if (s.bones)
            (void)DATA_CHECK_OK(false, "cloth: bone slot %u not in the skeleton", member.boneSlot);
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned col = 0; col < 4; ++col)
                out->m[r][col] += member.weight * bone->m[r][col];
    }
}

void GrClothCollide(GrCloth* cloth, const IGrObstacle& collider) {
    const GrObstacleRecord& rec = collider.GetRecord();
    const Matrix43& m = rec.toWorld;
    const Coord3f P = Translation(m);
    // The axis is made unit length so that the dot products with it below are distances.
    Coord3f A = Column(m, 2) * -1.0f;
    Normalize(&A);
    const float r = rec.radius * Length(Column(m, 0));
    // The obstacle's third shape value is the capsule's or cylinder's length.
    const float len = std::bit_cast<float>(rec.reserved);
    ClothPointSet& cps = cloth->m_cps[cloth->m_lodLevel];
    Coord3f* p = cps.Current();
    const uint32_t first = cps.lockedRest.Count();
    if (!DATA_CHECK_OK(rec.shape <= GR_CLOTH_COLLIDER_SPHERE, "cloth: collider shape %u", rec.shape))
        return;
    for (uint32_t i = first; i < cps.count; ++i) {
        Coord3f& x = p[i];
        switch (rec.shape) {
        case GR_CLOTH_COLLIDER_CAPSULE: {
            // The length runs from tip to tip, caps included. With len 10 and r 2, t = 1 is tested
            // against the sphere at 2, t = 5 against the axis and t = 9 against the sphere at 8.
            const float t = MathDot(A, x - P);
            if (t < 0 || t * t > len * len)
                break;
            if (t < r)
                PushOutOfSphere(&x, P + A * r, r);
            else if (t < len - r)
                PushOutOfAxis(&x, P, A, t, r);
            else
                PushOutOfSphere(&x, P + A * (len - r), r);
            break;
        }
        case GR_CLOTH_COLLIDER_CYLINDER: {
            const float t = MathDot(A, x - P);
            if (t >= 0)
                PushOutOfAxis(&x, P, A, t, r);
            break;
        }
        case GR_CLOTH_COLLIDER_PLANE: {
            const float h = MathDot(A, P);
            // Positive depth means x lies behind the plane through P with normal A. With h = 5 and
            // a dot product of 3, x moves 2 along A, onto the plane.
            const float depth = h - MathDot(A, x);
            if (depth > 0)
                x = x + A * depth;
            break;
        }
        default:
            PushOutOfSphere(&x, P, r);
            break;
        }
    }
}

void GrClothRebuildNormals(GrCloth* cloth) {
    GrCloth& c = *cloth;
    const ClothPointSet& cps = c.m_cps[c.m_lodLevel];
    const Coord3f* p = c.m_cps[c.m_lodLevel].Current();
    const TArray<uint16_t>& indices = c.m_indices[c.m_lodLevel];
    // For a double-sided cloth only the first half of the indices is used; GrClothWrite gets the
    // back normals by negation.
    const uint32_t n = c.m_doubleSided ? indices.Count() / 2 : indices.Count();
    const bool frame = c.m_flags & GR_CLOTH_TANGENT_FRAME;
    RestartFrame(c.m_normals, c.m_normalsPrev);
    if (frame) {
        ASSERTMSG(c.m_tangents.Count() == c.m_normals.Count(), "m_tangents.Count() == normalCount");
        ASSERTMSG(c.m_bitangents.Count() == c.m_normals.Count(), "m_bitangents.Count() == normalCount");
        RestartFrame(c.m_tangents, c.m_tangentsPrev);
        RestartFrame(c.m_bitangents, c.m_bitangentsPrev);
    }
    for (uint32_t t = 0; t + 2 < n; t += 3) {
        const uint16_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        // The cross product keeps its full length, so larger triangles weigh more in a vertex's
        // normal.
        const Coord3f normal = MathCross(p[i1] - p[i0], p[i2] - p[i0]);
        for (uint16_t v : {i0, i1, i2})
            c.m_normals[v] = c.m_normals[v] + normal;
    }
    ShareAcrossWelds(cps, c.m_normals);
    const uint32_t from = c.m_restNormals.Count();
    if (c.m_flags & (GR_CLOTH_NORMALIZE_NORMALS | GR_CLOTH_TANGENT_FRAME))
        for (uint32_t i = from; i < c.m_normals.Count(); ++i)
            Normalize(&c.m_normals[i]);
    if (!frame)
        return;
    AccumulateTangents(c, p, indices, n);
    ShareAcrossWelds(cps, c.m_tangents);
    ShareAcrossWelds(cps, c.m_bitangents);
    for (uint32_t i = from; i < c.m_tangents.Count(); ++i) {
        Normalize(&c.m_tangents[i]);
        Normalize(&c.m_bitangents[i]);
    }
}

void GrClothStep(GrCloth* cloth, const ClothSkin& skin, const Coord3f& wind, bool snap) {
    GrCloth& c = *cloth;
    ClothPointSet& cps = c.m_cps[c.m_lodLevel];
    const float scale = PlacementScale(c.m_placement);
    // Rest lengths already carry the last applied scale, so only the ratio is applied: going from
    // 2 to 3 multiplies by 1.5. Both levels are scaled because they share m_currentScale.
    if (std::fabs(scale - c.m_currentScale) > 1e-6f) {
        for (ClothPointSet& level : c.m_cps)
            level.ScaleRestLengths(scale / c.m_currentScale);
        c.m_currentScale = scale;
    }
    const bool attract = c.m_flags & GR_CLOTH_SKIN_ATTRACTION;
    const Coord3f gravity{0, 0, GR_CLOTH_GRAVITY * c.m_gravityScale};
    const Coord3f a = (wind * c.m_windScale + gravity + c.m_inertia) * c.m_currentScale;
    // Inertia gathers over the frames between steps and is spent by one step; left set, it would
    // push again.
    c.m_inertia = {0, 0, 0};
    ASSERTMSG(c.m_vertGroups.Count() >= c.m_numLockedVerts, "m_vertGroups.Count() >= m_numLockedVerts");
    Integrate(c, cps, a);
    SkinLocked(c, cps, skin);
    if (attract)
        AttractTargets(c, skin);
    for (int it = 0; it < c.m_iterations; ++it) {
        SolveConstraints(c, cps);
        if (attract)
            Attract(c, cps, snap);
        for (IGrObstacle* collider : c.m_colliders)
            GrClothCollide(&c, *collider);
    }
    ++c.m_stepCount;
}

void GrClothUpdate(GrCloth* cloth, GrModel* model, float frameSeconds, uint32_t submodelIndex, const Coord3f& wind,
                   const Matrix43& placement) {
    if (!GrClothIsEnabled())
        return;
    GrClothCheck(cloth);
    IGrIdCast(model, DDI_ID_MODEL);
    const ClothModelView view{model, submodelIndex, GrModelIsSubmodelVisible(model, submodelIndex),
                              model->m_debugToken};
    GrClothAdvance(cloth, view, frameSeconds, wind, placement);
}

void GrClothAdvance(GrCloth* cloth, const ClothModelView& view, float frameSeconds, const Coord3f& wind,
                    const Matrix43& placement) {
    GrCloth& c = *cloth;
    CCriticalSectionScope scope(c.Lock());
    // A hidden cloth that was already placed is not simulated, only marked for a reset. One not
    // yet placed goes on, so it gets its placement even while hidden.
    if (!view.visible && !(c.m_state & GR_CLOTH_STATE_NOT_PLACED)) {
        c.m_state |= GR_CLOTH_STATE_RESET_PENDING;
        return;
    }
    ClothPointSet& cps = c.m_cps[c.m_lodLevel];
    if (c.m_state & GR_CLOTH_STATE_NOT_PLACED) {
        c.m_placement = placement;
        c.m_currentScale = PlacementScale(placement);
        if (c.m_currentScale != 1.0f)
            for (ClothPointSet& level : c.m_cps)
                level.ScaleRestLengths(c.m_currentScale);
        cps.Transform(placement);
        c.m_state = (c.m_state & ~GR_CLOTH_STATE_NOT_PLACED) | GR_CLOTH_STATE_RESET_PENDING;
    }
    float follow = c.m_follow;
    bool snap = c.m_state & GR_CLOTH_STATE_PINNED;
    bool reset = false;
    if (c.m_state & GR_CLOTH_STATE_RESET_PENDING) {
        c.m_state &= ~GR_CLOTH_STATE_RESET_PENDING;
        follow = 1;
        snap = reset = true;
    }
    const Coord3f delta = Translation(placement) - Translation(c.m_placement);
    c.m_placement = placement;
    const float deltaSq = MathDot(delta, delta);
    if (deltaSq > TELEPORT_SQ)
        follow = 1;
    if (deltaSq > 1e-6f) {
        // follow is the share of the move that carries the points along; the rest becomes an
        // opposing acceleration. A move of 10 in 0.1 seconds with follow 0.75 and inertia time 1
        // shifts the points by 7.5 and adds -25.
        if (follow > 1e-6f)
            cps.Translate(delta * follow);
        if (frameSeconds > 1e-6f)
            c.m_inertia = c.m_inertia + delta * (-(1 - follow) / (frameSeconds * c.m_inertiaTime));
    }
    // With a quarter of the interval left and a frame of half an interval, the timer ends at three
    // quarters. After a frame too long to make up it is held at 0, so the excess time is dropped
    // rather than caught up.
    c.m_stepRemaining -= frameSeconds;
    if (c.m_stepRemaining > 0)
        return;
    c.m_stepRemaining += GR_CLOTH_STEP_SECONDS;
    if (c.m_stepRemaining < 0)
        c.m_stepRemaining = 0;
    c.m_debugToken = view.debugToken;
    ClothSkin skin;
    GrClothGetSkin(view.model, view.submodelIndex, c.m_placement, &skin);
    GrClothStep(&c, skin, wind, snap);
    // Equal halves mean zero velocity, so the next step starts from rest and not from the jump.
    if (reset)
        ClothCopyPoints(cps.Previous(), cps.Current(), cps.count);
    UpdateBounds(c, cps);
    GrClothRebuildNormals(&c);
}

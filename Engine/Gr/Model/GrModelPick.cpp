// Picks against a model's submodels, and their instances: a bound test
// first, then the geometry's triangle pick, keeping the nearest hit.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"

namespace {

// The entry points pack the ray into a Pick and meet in IGrModelPick, which brings the bounds up
// to date and then walks the submodels, once each or once per instance. The distance is input and
// output at once: the caller's value is the starting limit, and later submodels start from what
// earlier picks left there. The out parameters are optional and stay untouched unless something
// was hit.
constexpr uint32_t PICK_SKIP_FLAGGED = 0x1;
constexpr uint32_t MATERIAL_NO_PICK = 0x4000;

struct Pick {
    Coord3f origin, dir;
    float spread;
    bool orthographic;
    uint32_t flags;
};

// Where the ray enters the bound's sphere (0 from inside); +inf on a miss.
bool BoundMayHit(const GrBound& bound, const Pick& pick, float distance) {
    // The strict comparison drops a bound that starts at or beyond the best hit so far: entry at 5
    // with distance 5 is skipped, and a miss at +inf fails against any distance.
    if (pick.spread == 0)
        return GrBoundRayDistance(&bound, &pick.origin, &pick.dir) < distance;
    // With a spread the bound test ignores the distance, so a submodel behind the current hit
    // still goes on to its geometry pick.
    return pick.orthographic ? GrBoundNearRay(&bound, &pick.origin, &pick.dir, pick.spread)
                             : GrBoundInCone(&bound, &pick.origin, &pick.dir, pick.spread);
}

bool Pickable(const GrSubmodel& sub, const Pick& pick) {
    if (!(sub.state & GrSubmodel::STATE_VISIBLE) || sub.type != DDI_ID_GEOSET)
        return false;
    // Material flags matter only if the caller set PICK_SKIP_FLAGGED; otherwise a MATERIAL_NO_PICK
    // submodel can still be hit.
    return !((pick.flags & PICK_SKIP_FLAGGED) && (GrSubmodelWinGetMaterialFlags(sub.renderData) & MATERIAL_NO_PICK));
}

bool GeometryPick(const GrSubmodel& sub, GrIdObject* geometry, const Matrix43* transform, const Pick& pick,
                  float* distance) {
    const GrModelGeometryOps& ops = IGrModelGeometryOps(sub.type);
    if (!ops.pick)
        return false;
    return ops.pick(geometry, transform, &pick.origin, &pick.dir, pick.spread, pick.orthographic, distance);
}

bool PickPlain(GrModel* model, const Pick& pick, float* distance, uint32_t* outSubmodel, int32_t* outInstance) {
    bool hit = false;
    uint32_t nearest = 0;
    // The test runs before the decrement, so the unsigned index goes from Count() - 1 down to 0
    // and an empty model never enters the loop.
    for (uint32_t s = model->m_submodel.Count(); s-- > 0;) {
        const GrSubmodel& sub = model->m_submodel[s];
        if (!Pickable(sub, pick) || !BoundMayHit(sub.worldBound, pick, *distance))
            continue;
        const float before = *distance;
        hit |= GeometryPick(sub, sub.pointer.base, nullptr, pick, distance);
        // A changed distance is what marks a submodel as nearest; a hit that leaves it as it was
        // keeps the earlier choice.
        if (*distance != before)
            nearest = s;
    }
    if (hit) {
        if (outSubmodel)
            *outSubmodel = nearest;
        // -1 tells the caller that the hit belongs to no instance.
        if (outInstance)
            *outInstance = -1;
    }
    return hit;
}

bool PickInstanced(GrModel* model, const Pick& pick, float* distance, uint32_t* outSubmodel, int32_t* outInstance) {
    GrModelInstanceData* data = GrModelGetInstanceData(model);
    ASSERTMSG(data, "instanceData");
    if (!data)
        return false;
    bool hit = false;
    uint32_t nearest = 0;
    int32_t nearestInstance = -1;
    for (uint32_t s = model->m_submodel.Count(); s-- > 0;) {
        const GrSubmodel& sub = model->m_submodel[s];
        if (!Pickable(sub, pick))
            continue;
        float local[8];
        GrModelGetSubmodelBoundsLocal(model, s, local);
        for (uint32_t i = 0; i < data->capacity; ++i) {
            const Matrix43& m = data->transforms[i];
            float placed[8] = {};
            // The centre goes through the whole matrix, the extents through the absolute values of
            // its 3x3 part, so the new box encloses the turned one. A quarter turn about z takes
            // extents (3, 1, 2) to (1, 3, 2); without fabs the first would come out as -1.
            for (int r = 0; r < 3; ++r) {
                placed[r] = m.m[r][0] * local[0] + m.m[r][1] * local[1] + m.m[r][2] * local[2] + m.m[r][3];
                placed[4 + r] = std::fabs(m.m[r][0]) * local[4] + std::fabs(m.m[r][1]) * local[5] +
                                std::fabs(m.m[r][2]) * local[6];
            }
            GrBound bound;
            GrBoundSetCenterExtent(&bound, placed);
            if (!BoundMayHit(bound, pick, *distance))
                continue;
            const float before = *distance;
            // Orthographic picks take the active geometry pointer here and perspective ones the
            // base; PickPlain uses the base for both.
            GrIdObject* geometry = pick.orthographic ? sub.pointer.active : sub.pointer.base;
            ASSERT(geometry);
            hit |= GeometryPick(sub, geometry, &m, pick, distance);
            if (*distance != before) {
                nearest = s;
                nearestInstance = static_cast<int32_t>(i);
            }
        }
    }
    if (hit) {
        if (outSubmodel)
            *outSubmodel = nearest;
        if (outInstance)
            *outInstance = nearestInstance;
    }
    return hit;
}

bool IGrModelPick(GrModel* model, const Pick& pick, float* distance, uint32_t* outSubmodel, int32_t* outInstance) {
    // Must come before the walk, as PickPlain tests against each submodel's stored worldBound.
    GrModelUpdateBounds(model);
    if (GrModelGetBlob(model).instanceCount)
        return PickInstanced(model, pick, distance, outSubmodel, outInstance);
    return PickPlain(model, pick, distance, outSubmodel, outInstance);
}

}  // namespace

bool GrModelPickPerspectiveUnchecked(GrModel* model, const Coord3f* origin, const Coord3f* dir, float spread,
                                     float* distance, uint32_t* outSubmodel, int32_t* outInstance, uint32_t flags) {
    return IGrModelPick(model, {*origin, *dir, spread, false, flags}, distance, outSubmodel, outInstance);
}

bool GrModelPickPerspective(GrModel* model, const Coord3f* origin, const Coord3f* dir, float spread,
                            float* distance, uint32_t* outSubmodel, int32_t* outInstance, uint32_t flags) {
    const float magSq = MathDot(*dir, *dir);
    // The tolerance is on the squared length, so about 1% on the length itself: 1.005 gives 1.010
    // and passes, 1.02 gives 1.040 and is refused.
    if (std::fabs(magSq - 1) > 0.02f) {
        LogPrintfA(LOG_ERROR, "(%g, %g, %g) magnitude %g", dir->x, dir->y, dir->z, std::sqrt(magSq));
        ASSERTMSG(false, "Invalid unit vector");
        return false;
    }
    return GrModelPickPerspectiveUnchecked(GrModelCheck(model), origin, dir, spread, distance, outSubmodel,
                                           outInstance, flags);
}

bool GrModelPickOrthographic(GrModel* model, const Coord3f* origin, const Coord3f* dir, float spread,
                             float* distance, uint32_t* outSubmodel, int32_t* outInstance, uint32_t flags) {
    ASSERTMSG(std::fabs(MathDot(*dir, *dir) - 1.0f) < 0.02f, "fabs(magSq - 1.0f) < 0.02f");
    return IGrModelPick(GrModelCheck(model), {*origin, *dir, spread, true, flags}, distance, outSubmodel,
                        outInstance);
}

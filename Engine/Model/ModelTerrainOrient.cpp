// Terrain orient: tilts a whole model to the ground normal that game code
// finds along the block's probe, limited per direction, smoothed and faded
// in and out; spine bones can be turned back by the same tilt.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"

namespace {

// Tilts the model's transform so that its negated third axis follows a ground normal.
// ModelTerrainOrientUpdate publishes a probe segment, takes a finished result if there is one,
// limits it with the clamps, blends it into the stored normal and turns the axes by the angle left
// between the two. Results come back through flags on the probe, so a normal belongs to a segment
// published earlier. The turn is kept in the shared block, where ModelTerrainOrientCounterRotate
// reads it, so the update has to run first in a pass. EnableTerrainOrient or a non-zero
// SetTerrainOrientExternal creates that block; the other setters assert that it exists.
constexpr float TERRAIN_HALF_PI = 1.5707964f;

// Smoothstep on 0 to 1, flat at both ends: 0.25 gives 0.15625. It is symmetric, f(1 - x) = 1 -
// f(x), and reversing a fade halfway relies on that.
float TerrainSmooth(float x) { return x * x * (3.0f - 2.0f * x); }

// The transform is three rows of four floats, so an axis is read with a stride of 4 and the
// translation sits at 3, 7 and 11.
Coord3f TerrainColumn(const float transform[12], int k) { return {transform[k], transform[4 + k], transform[8 + k]}; }

Coord3f TerrainRotate(const float transform[12], const Coord3f& v) {
    return TerrainColumn(transform, 0) * v.x + TerrainColumn(transform, 1) * v.y + TerrainColumn(transform, 2) * v.z;
}

ModelTerrainOrientData* TerrainBlock(const CModel* model, const char* message) {
    ModelTerrainOrientData* terrain = model->m_ikc ? model->m_ikc->terrain : nullptr;
    ASSERTMSG(terrain, message);
    return terrain;
}

ModelTerrainOrientData* TerrainEnsure(CModel* model) {
    ModelIkComponent* ikc = ModelIkEnsureComponent(model);
    if (!ikc->terrain)
        ikc->terrain = MemNew<ModelTerrainOrientData>(MemCategoryGetModelGranny());
    return ikc->terrain;
}

// Takes the probe's result; a miss carries no normal and counts as none.
bool TerrainTakeResult(ModelIkProbe* probe) {
    if (!(probe->flags & IK_PROBE_RESULT))
        return false;
    // Clearing the flag makes a result count once; later points of the same pass, and later
    // passes, find nothing until a new one arrives.
    probe->flags &= ~IK_PROBE_RESULT;
    return !(probe->flags & IK_PROBE_MISS);
}

// The probe's ground normal for this pass; false without a result.
bool TerrainProbe(CModel* model, ModelTerrainOrientData* terrain, Coord3f* n) {
    const float* M = model->m_transform;
    ModelIkProbe& probe = terrain->probe;
    bool result = false;
    // The segment runs along +up, so a surface facing it has a normal near -up. With up (0, 0, 1),
    // lengths 1 and 2 and a point at the origin, it goes from (0, 0, -1) to (0, 0, 2).
    auto place = [&](const Coord3f& at) {
        probe.start = at - terrain->up * terrain->probeUpLength;
        probe.end = at + terrain->up * terrain->probeDownLength;
        probe.flags |= IK_PROBE_REQUESTED;
    };
    *n = {0, 0, 0};
    // Without points the probe goes through the model's origin and the normal is taken unweighted.
    if (!terrain->points.Count()) {
        place({M[3], M[7], M[11]});
        if (TerrainTakeResult(&probe)) {
            *n = probe.resultNormal;
            result = true;
        }
        return result;
    }
    // One probe serves every point: the last point's segment is the one
    // published, and a result is taken by the first point of the pass.
    for (uint32_t j = 0; j < terrain->points.Count(); ++j) {
        const Coord3f& point = terrain->points[j];
        place(TerrainRotate(M, point) + Coord3f{M[3], M[7], M[11]});
        if (TerrainTakeResult(&probe)) {
            *n = *n + probe.resultNormal * terrain->weights[j];
            result = true;
        }
    }
    return result;
}

// Limits how far the normal leans along each clamp direction. The direction is turned to world
// space and flattened against up, then the normal's part along it is replaced by the clamped one:
// s = 0.8 with an upper limit of 0.5 takes 0.3 of e away. A later clamp works on what earlier ones
// left, and the result is not unit length, so the caller normalizes it.
void TerrainClamp(const CModel* model, const ModelTerrainOrientData& terrain, Coord3f* n) {
    for (const ModelTerrainClamp& clamp : terrain.clamps) {
        const Coord3f world = TerrainRotate(model->m_transform, clamp.direction);
        const Coord3f e = IkNormalized(world - terrain.up * MathDot(world, terrain.up));
        const float s = MathDot(*n, e);
        *n = (*n - e * s) + e * std::clamp(s, clamp.lower, clamp.upper);
    }
}

// The fade factor of a fading state, which it may complete.
float TerrainFade(ModelTerrainOrientData* terrain, float dt) {
    // Read before the state changes below, since the return value still depends on the direction
    // of the fade.
    const bool fadingIn = terrain->state == TERRAIN_FADING_IN;
    if (!(terrain->fadeDuration > 0.0f)) {
        terrain->state = fadingIn ? TERRAIN_ON : TERRAIN_OFF;
        return fadingIn ? 1.0f : 0.0f;
    }
    terrain->fadeRemaining -= dt;
    // The remaining time falls in both directions, so g runs from 1 to 0 and fading in uses its
    // complement. With a quarter left, g is about 0.066: fading out keeps 0.066 of the angle,
    // fading in has reached 0.934.
    const float g = terrain->fadeRemaining < 0.0f
                        ? 0.0f
                        : TerrainSmooth(TerrainSmooth(terrain->fadeRemaining / terrain->fadeDuration));
    // g is 0 by now, so the completing pass already returns the exact end value and the change of
    // state causes no jump.
    if (terrain->fadeRemaining <= 0.0f)
        terrain->state = fadingIn ? TERRAIN_ON : TERRAIN_OFF;
    return fadingIn ? 1.0f - g : g;
}

}  // namespace

void ModelTerrainOrientUpdate(CModel* model, float dt) {
    ModelTerrainOrientData* terrain = model->m_ikc ? model->m_ikc->terrain : nullptr;
    if (!terrain || terrain->state == TERRAIN_OFF)
        return;
    Coord3f n;
    if (TerrainProbe(model, terrain, &n)) {
        TerrainClamp(model, *terrain, &n);
        n = IkNormalized(n);
    } else {
        // Without a usable result the target is the untilted direction, and the clamps are not
        // applied to it.
        n = terrain->up * -1.0f;
    }
    const Coord3f down = TerrainColumn(model->m_transform, 2) * -1.0f;
    // For one pass the model's own axis replaces the target; the stored normal still moves to it
    // through the blend below.
    if (terrain->reset) {
        n = down;
        terrain->reset = 0;
    }
    // No blend time takes the new normal at once (and keeps a pass of no
    // time from dividing 0 by 0).
    const float k = terrain->blendTime > 0.0f ? std::pow(0.1f, dt / terrain->blendTime) : 0.0f;
    terrain->normal = IkNormalized(terrain->normal * k + n * (1.0f - k));
    Coord3f axis;
    float angle;
    IkAxisAngleBetween(down, terrain->normal, &axis, &angle);
    // The fade scales the angle, not the normal, so blending goes on underneath. The last pass of
    // a fade-out stores a turn of zero, which is what the counter rotation finds once updates
    // stop.
    if (terrain->state == TERRAIN_FADING_IN || terrain->state == TERRAIN_FADING_OUT)
        angle *= TerrainFade(terrain, dt);
    const Quaternion q = MathQuaternionFromAxisAngle(axis, angle);
    // In external mode the transform is left alone, but the rotation is still computed and stored.
    if (!terrain->external) {
        float* M = model->m_transform;
        Coord3f columns[3];
        for (int c = 0; c < 3; ++c)
            columns[c] = IkRotate(q, TerrainColumn(M, c));
        // Only the three axes are written; the translation stays, so the model turns about its own
        // origin.
        for (int c = 0; c < 3; ++c) {
            M[c] = columns[c].x;
            M[4 + c] = columns[c].y;
            M[8 + c] = columns[c].z;
        }
    }
    terrain->rotation = q;
}

void ModelTerrainOrientCounterRotate(CModel* model, float dt) {
    ModelTerrainOrientData* terrain = model->m_ikc ? model->m_ikc->terrain : nullptr;
    if (!terrain || !terrain->spineBones.Count() || !model->m_skeleton || !model->m_worldPose)
        return;
    float f = 1.0f;
    // A duration above zero marks a running fade-out of the counter rotation; otherwise f stays 1.
    if (terrain->counterFadeDuration > 0.0f) {
        terrain->counterFadeRemaining -= dt;
        f = terrain->counterFadeRemaining < 0.0f
                ? 0.0f
                : TerrainSmooth(TerrainSmooth(terrain->counterFadeRemaining / terrain->counterFadeDuration));
        if (terrain->counterFadeRemaining <= 0.0f) {
            terrain->counterFadeDuration = terrain->counterFadeRemaining = 0.0f;
            terrain->spineBones.Clear();
            return;
        }
    }
    Coord3f axis;
    float angle;
    MathQuaternionToAxisAngle(terrain->rotation, &axis, &angle);
    // The opposite turn is split evenly: 30 degrees over three bones gives each -10. A token
    // without a bone still counts in the division.
    const Quaternion share =
        MathQuaternionFromAxisAngle(axis, -(angle * f / static_cast<float>(terrain->spineBones.Count())));
    KitMatrix4 root;
    model->TransformToKit(&root);
    for (const uint64_t token : terrain->spineBones) {
        const int32_t bone = model->GetBoneIndexByToken(token);
        if (bone >= 0)
            IkTurnBoneWorld(model, bone, share, &root);
    }
}

void CModel::SetTerrainOrientExternal(int32_t external) {
    // Switching off never creates a block just to store a zero.
    if (external)
        TerrainEnsure(this)->external = external;
    else if (m_ikc && m_ikc->terrain)
        m_ikc->terrain->external = 0;
}

int32_t CModel::GetTerrainOrientExternal() const { return m_ikc && m_ikc->terrain ? m_ikc->terrain->external : 0; }

bool CModel::EnableTerrainOrient(bool enable) {
    if (enable) {
        ModelTerrainOrientData* terrain = TerrainEnsure(this);
        if (terrain->state == TERRAIN_OFF) {
            terrain->fadeDuration = terrain->fadeRemaining = terrain->fadeTime;
        } else if (terrain->state == TERRAIN_FADING_OUT) {
            // Mirroring the remaining time keeps the tilt continuous. With duration 1 and 0.25
            // left, fading out gives 0.066; fading in from 0.75 left gives the same.
            terrain->fadeRemaining = terrain->fadeDuration - terrain->fadeRemaining;
        } else {
            return true;
        }
        terrain->state = TERRAIN_FADING_IN;
        // Cancels a running counter fade, which would otherwise end by emptying the spine bone
        // list.
        terrain->counterFadeDuration = terrain->counterFadeRemaining = 0.0f;
        return true;
    }
    ModelTerrainOrientData* terrain = m_ikc ? m_ikc->terrain : nullptr;
    if (!terrain)
        return false;
    if (terrain->state == TERRAIN_ON)
        terrain->fadeDuration = terrain->fadeRemaining = terrain->fadeTime;
    else if (terrain->state == TERRAIN_FADING_IN)
        terrain->fadeRemaining = terrain->fadeDuration - terrain->fadeRemaining;
    else
        return true;
    // The tilt is still applied while this state lasts; later updates run the fade down and switch
    // to TERRAIN_OFF.
    terrain->state = TERRAIN_FADING_OUT;
    return true;
}

bool CModel::IsTerrainOrientActive() const {
    const ModelTerrainOrientData* terrain = m_ikc ? m_ikc->terrain : nullptr;
    // A model that is fading out counts as inactive although it is still tilted.
    return terrain && (terrain->state == TERRAIN_FADING_IN || terrain->state == TERRAIN_ON);
}

void CModel::SetTerrainOrientParams(const Coord3f& up, float upLength, float downLength, float blendTime,
                                    float fadeTime) {
    ModelTerrainOrientData* terrain = TerrainBlock(this, "m_ikc->m_terrainOrientData");
    terrain->up = up;
    terrain->probeUpLength = upLength;
    terrain->probeDownLength = downLength;
    terrain->blendTime = blendTime;
    // Read when a fade starts; one already running keeps its own duration.
    terrain->fadeTime = fadeTime;
}

void CModel::SetTerrainOrientSpineBones(uint32_t count, const uint64_t* bones) {
    ModelTerrainOrientData* terrain = TerrainBlock(this, "m_ikc->m_terrainOrientData");
    if (count) {
        terrain->spineBones.Clear();
        // A zero token ends the list early.
        for (uint32_t i = 0; i < count && bones[i]; ++i)
            terrain->spineBones.Add(bones[i]);
        return;
    }
    // The counter rotation fades out, then the list is emptied.
    terrain->counterFadeDuration = terrain->counterFadeRemaining = terrain->fadeTime;
    // Without a fade time the counter rotation never enters its fade branch, so nothing there
    // would empty the list.
    if (!(terrain->fadeTime > 0.0f))
        terrain->spineBones.Clear();
}

void CModel::SetTerrainOrientPoints(uint32_t count, const Coord3f* points, const float* weights) {
    ModelTerrainOrientData* terrain = TerrainBlock(this, "m_ikc->m_terrainOrientData");
    // Points are in model space, and weights run parallel to them.
    terrain->points.Assign(points, count);
    terrain->weights.Assign(weights, count);
}

void CModel::SetTerrainOrientClamps(uint32_t count, const Coord3f* directions, const float* a, const float* b) {
    ModelTerrainOrientData* terrain = TerrainBlock(this, "m_ikc->m_terrainOrientData");
    terrain->clamps.SetCount(count);
    // Angles in radians from 0 to a right angle are stored as sines, because TerrainClamp compares
    // them with a dot product. For a = b = 0.5236 the limits are -0.5 and 0.5.
    for (uint32_t i = 0; i < count; ++i)
        terrain->clamps[i] = {directions[i], -std::sin(std::clamp(a[i], 0.0f, TERRAIN_HALF_PI)),
                              std::sin(std::clamp(b[i], 0.0f, TERRAIN_HALF_PI))};
}

uint32_t CModel::GetTerrainOrientClampCount() const {
    return TerrainBlock(this, "m_ikc && m_ikc->m_terrainOrientData")->clamps.Count();
}

void CModel::GetTerrainOrientClamps(uint32_t count, Coord3f* directions, float* a, float* b) const {
    const ModelTerrainOrientData* terrain = TerrainBlock(this, "m_ikc && m_ikc->m_terrainOrientData");
    ASSERTMSG(count >= terrain->clamps.Count(), "count >= m_ikc->m_terrainOrientData->clamps.Count()");
    for (uint32_t i = 0; i < terrain->clamps.Count(); ++i) {
        const ModelTerrainClamp& clamp = terrain->clamps[i];
        directions[i] = clamp.direction;
        // A right angle minus the arc cosine is the arc sine, which undoes the setter: -0.5 gives
        // 0.5236 again. An angle that was clamped on the way in comes back clamped.
        a[i] = TERRAIN_HALF_PI - std::acos(-clamp.lower);
        b[i] = TERRAIN_HALF_PI - std::acos(clamp.upper);
    }
}

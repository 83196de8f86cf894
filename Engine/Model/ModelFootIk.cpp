// Foot IK: plants a two-legged model's feet on the ground that game code
// finds along the probes below the ankles. The pelvis drops so that the
// lower foot can reach, each leg bends with the two-bone solve, each foot
// tilts to its ground normal, and footsteps go to the model's notifiers.
//
// The model frame's third axis v points down: heights are measured against
// it, and the probes run from above the ankle (A - v * up) to below it.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitSolve.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelTokens.h"

namespace {

constexpr float FOOT_PROBE_REACH = 1.2799417f;
constexpr float FOOT_MAX_TILT = 0.61086524f;  // 35 degrees
constexpr float FOOT_STEP_HEIGHT = 1.2f;
// The kit's two-bone solve softens the leg's extension over the last tenth
// of its reach, keeping 90 percent of what lies beyond: legs that are not
// nearly straight land exactly on their targets.
constexpr float FOOT_HYPER_EXTENSION_START = 0.9f;
constexpr float FOOT_HYPER_EXTENSION_SCALE = 0.9f;

// Ties a knee token to an axis in the knee bone's own frame. FootIkSolve uses the three components
// as weights for the knee's world axes, so the result is the world normal of the plane the leg
// bends in.
struct FootKneeAxis {
    uint64_t token;
    Coord3f axis;
};
// The Y and Z tokens do not map to the axes they name: Y_PLUS selects minus the third axis and
// Z_PLUS minus the second. X_PLUS and X_MINUS map directly.
constexpr FootKneeAxis FOOT_KNEE_AXES[] = {
    {MODEL_IK_KNEE_X_PLUS, {1, 0, 0}},   {MODEL_IK_KNEE_Y_PLUS, {-0.0f, 0, -1}},  {MODEL_IK_KNEE_Z_PLUS, {-0.0f, -1, 0}},
    {MODEL_IK_KNEE_X_MINUS, {-1, 0, 0}}, {MODEL_IK_KNEE_Y_MINUS, {0, 0, 1}},      {MODEL_IK_KNEE_Z_MINUS, {0, 1, 0}},
};

Coord3f FootBonePosition(const CModel* model, int32_t bone) { return IkTranslation(model->m_worldPose->world[bone]); }

// Ankle lists longer than the foot arrays are cut to their size.
uint32_t FootClampCount(const CModel* model, uint32_t count, const char* what) {
    if (count <= MODEL_IK_MAX_FEET)
        return count;
    model->Log(LOG_ERROR, "%s: %u ankles given, only the first %u are used.", what, count, MODEL_IK_MAX_FEET);
    return MODEL_IK_MAX_FEET;
}

// Declared ahead because FootIkPrepare both stores it as the next stage and calls it within the
// same pass.
void FootIkSolve(CModel* model, KitMatrix4* root, float dt);

// First stage: turns the deferred ankle tokens into bone indices, measures the legs and then hands
// over to FootIkSolve. An ankle without both a parent and a grandparent ends the pass with the
// deferred count untouched, so the next pass tries the whole list again.
void FootIkPrepare(CModel* model, KitMatrix4* root, float dt) {
    ModelFootIkData* foot = model->m_ikc->foot;
    if (!model->m_skeleton)
        return;
    ASSERTMSG(foot->deferredAnkleBoneCount <= MODEL_IK_MAX_FEET, "ikData->deferredAnkleBoneCount <= MAX_FEET");
    const CKitSkeleton& skeleton = *model->m_skeleton;
    for (uint32_t i = 0; i < foot->deferredAnkleBoneCount; ++i) {
        const int32_t ankle = model->GetBoneIndexByToken(foot->deferredAnkleTokens[i]);
        const int32_t knee = ankle >= 0 ? skeleton.BoneParent(static_cast<uint32_t>(ankle)) : -1;
        const int32_t hip = knee >= 0 ? skeleton.BoneParent(static_cast<uint32_t>(knee)) : -1;
        if (hip < 0)
            return;  // retried by the next pass
        foot->ankles[i] = ankle;
        foot->knees[i] = knee;
        foot->hips[i] = hip;
    }
    foot->footCount = foot->deferredAnkleBoneCount;
    foot->deferredAnkleBoneCount = 0;
    for (uint32_t i = 0; i < foot->footCount; ++i) {
        const Coord3f hip = FootBonePosition(model, foot->hips[i]);
        const Coord3f knee = FootBonePosition(model, foot->knees[i]);
        const Coord3f ankle = FootBonePosition(model, foot->ankles[i]);
        // The sum of the two segments does not depend on how far the knee is bent: a thigh of 0.5
        // and a shin of 0.4 give 0.9, even when the animated hip and ankle are 0.7 apart.
        foot->legLengths[i] = IkLength(knee - hip) + IkLength(ankle - knee);
        Matrix43 inverseRest, rest;
        // Inverting the inverse rest matrix gives the ankle's rest position. Its third coordinate
        // points down, so an ankle at -0.1 has a rest height of 0.1.
        ModelUtil4x4ToMatrix43(skeleton.BoneInverseWorld(static_cast<uint32_t>(foot->ankles[i])), &inverseRest);
        MathMatrixInvert(&rest, inverseRest);
        foot->restAnkleHeights[i] = -rest.m[2][3];
    }
    // Two feet are required because footsteps alternate by flipping one bit of the foot index.
    // With another count the stage stays on FootIkPrepare and nothing is solved.
    if (foot->footCount == 2) {
        foot->stage = &FootIkSolve;
        FootIkSolve(model, root, dt);
    }
}

// Working values of one solve, zeroed at its start. Distances and offsets are signed lengths along
// v, positive downwards; heights count upwards from the hip reference bone; contact holds one bit
// per foot. What the next pass needs is copied to ModelFootIkData at the end.
struct FootPass {
    Coord3f v;
    float k;
    Coord3f ankles[MODEL_IK_MAX_FEET];
    Coord3f firstAxes[MODEL_IK_MAX_FEET];
    Coord3f normals[MODEL_IK_MAX_FEET];
    float heights[MODEL_IK_MAX_FEET];
    float distances[MODEL_IK_MAX_FEET];
    float offsets[MODEL_IK_MAX_FEET];
    Coord3f targets[MODEL_IK_MAX_FEET];
    uint32_t contact;
};

// Apart from the lower bound on up, both probe ends stay at fixed depths in the root's frame while
// the ankle moves. With L = 1 and r = 0.1 the end lies at 1.28 * 1.1 + 0.1, about 1.51 below the
// root's origin. An ankle at z = -0.1 gets down = 1.61 and one at -0.5 gets 2.01, which is the
// same end point.
void FootPlaceProbe(ModelFootIkData* foot, uint32_t i, const FootPass& pass, const Matrix43& inverseRoot) {
    const float L = foot->legLengths[i];
    const float r = foot->restAnkleHeights[i];
    const float z = MathTransformPoint(inverseRoot, pass.ankles[i]).z;
    // The bound of half a leg keeps the start well above the ankle: with L = 1, r = 0.1 and z =
    // -0.1 the formula gives about 0.41, so 0.5 is used.
    const float up = std::max(FOOT_PROBE_REACH * (L + r) + (z - L) + r, 0.5f * L);
    const float down = FOOT_PROBE_REACH * (L + r) + (r - z);
    ModelIkProbe& probe = foot->probes[i];
    probe.start = pass.ankles[i] - pass.v * up;
    probe.end = pass.ankles[i] + pass.v * down;
    probe.flags |= IK_PROBE_REQUESTED;
}

void FootReadProbe(ModelFootIkData* foot, uint32_t i, FootPass* pass) {
    ModelIkProbe& probe = foot->probes[i];
    const uint32_t bit = 1u << i;
    if (!(probe.flags & IK_PROBE_RESULT)) {
        // The stored distance had the pelvis drop taken off, while this pass starts from a pose
        // that has not dropped yet. A measured 0.5 with a drop of 0.2 was stored as 0.3 and comes
        // back as 0.5. The height is reused with it, so that the difference taken in FootIkSolve
        // belongs to one measurement.
        pass->distances[i] = foot->lastFootDistances[i] + foot->lastPelvisDrop;
        pass->heights[i] = foot->lastAnkleHeights[i];
        pass->normals[i] = foot->groundNormals[i];
        if ((foot->contactMask & bit) && !(probe.flags & IK_PROBE_MISS))
            pass->contact |= bit;
        return;
    }
    const Coord3f toGround = probe.resultPosition - pass->ankles[i];
    // Ground above the ankle lies against v and gives a negative distance, which later raises the
    // foot.
    pass->distances[i] = IkLength(toGround) * (MathDot(toGround, pass->v) < 0.0f ? -1.0f : 1.0f);
    pass->normals[i] = probe.resultNormal;
    // Clearing the flag makes each answer count once; until another arrives, the branch above
    // reuses the stored values.
    probe.flags &= ~IK_PROBE_RESULT;
    if (!(probe.flags & IK_PROBE_MISS))
        pass->contact |= bit;
    foot->lastProbePositions[i] = pass->ankles[i];
}

// Tilts the ankle towards the ground normal and reports a footstep.
void FootTiltAndStep(CModel* model, ModelFootIkData* foot, uint32_t i, FootPass* pass, const KitMatrix4* root,
                     bool* stepped) {
    Coord3f axis;
    float angle;
    // The angle returned lies between 0 and pi, so it is the upper limit that acts here: ground
    // sloping 50 degrees tilts the foot by 35.
    IkAxisAngleBetween(pass->v * -1.0f, pass->normals[i], &axis, &angle);
    angle = std::clamp(angle, -FOOT_MAX_TILT, FOOT_MAX_TILT);
    // contactMask still holds the previous pass's contacts. A foot that has just landed takes the
    // slope at once, since its stored axis and angle describe other ground.
    if (!(foot->contactMask & (1u << i)) || foot->reset) {
        foot->slopeAxes[i] = axis;
        foot->slopeAngles[i] = angle;
    } else {
        foot->slopeAxes[i] = foot->slopeAxes[i] * pass->k + axis * (1.0f - pass->k);
        foot->slopeAngles[i] = foot->slopeAngles[i] * pass->k + angle * (1.0f - pass->k);
    }
    float tilt = foot->slopeAngles[i];
    const float lift = pass->heights[i] - foot->restAnkleHeights[i];
    // A foot lifted by the animation follows the slope less: a tilt of 0.5 with a lift of 0.25
    // becomes 0.5 / 1.25 = 0.4.
    if (lift > 0.0f)
        tilt /= 1.0f + lift;
    // Blending two unit axes shortens the result and can cancel it altogether, hence the
    // normalization and the length test before the tilt.
    const Coord3f slopeAxis = IkNormalized(foot->slopeAxes[i]);
    const int32_t ankle = foot->ankles[i];
    if (IkLengthSq(slopeAxis) > 0.0f) {
        // firstAxes was read before the leg was solved. The turn runs from the ankle's present
        // axis to the tilted animated one, so it also takes back the swing that the leg solve gave
        // to that axis.
        const Coord3f wanted = IkRotate(MathQuaternionFromAxisAngle(slopeAxis, tilt), pass->firstAxes[i]);
        Coord3f turnAxis;
        float turn;
        IkAxisAngleBetween(IkAxis(model->m_worldPose->world[ankle], 0), wanted, &turnAxis, &turn);
        if (turn != 0.0f)
            IkTurnBoneWorld(model, ankle, MathQuaternionFromAxisAngle(turnAxis, turn), root);
    }
    IkRebuildBone(model, ankle, root);
    const float rest = foot->restAnkleHeights[i];
    const Coord3f contact = pass->targets[i] + pass->v * pass->distances[i];
    // At most one foot reports per pass, and it must be the one whose turn it is, be away from its
    // last reported step and be close to the ground.
    if (!*stepped && i == foot->nextFoot && IkLengthSq(foot->lastStepPositions[i] - contact) > rest &&
        pass->distances[i] < FOOT_STEP_HEIGHT * rest) {
        for (uint32_t n = model->m_notifiers.Count(); n-- > 0;)
            model->m_notifiers[n]->OnFootstep(model, i, contact, pass->normals[i]);
        foot->lastStepPositions[i] = contact;
        // Flips between the two feet: for i = 0 the unsigned subtraction wraps and its lowest bit
        // is 1, and for i = 1 the result is 0.
        foot->nextFoot = (i - 1) & 1;
        *stepped = true;
    }
}

void FootIkSolve(CModel* model, KitMatrix4* root, float dt) {
    ModelFootIkData* foot = model->m_ikc->foot;
    FootPass pass{};
    pass.v = IkNormalized(IkAxis(*root, 2));
    // Share of the old value kept by all the smoothing below. It depends on time and not on the
    // number of passes: 0.05 s keeps 0.316, and two such passes keep 0.1, just as one pass of 0.1
    // s does.
    pass.k = std::pow(0.1f, 10.0f * dt);
    const uint32_t feet = foot->footCount;
    // 1. Set-up.
    Matrix43 rootMatrix, inverseRoot;
    ModelUtil4x4ToMatrix43(*root, &rootMatrix);
    MathMatrixInvert(&inverseRoot, rootMatrix);
    const Coord3f H = foot->rootBones[0] >= 0 ? FootBonePosition(model, foot->rootBones[0]) : Coord3f{0, 0, 0};
    for (uint32_t i = 0; i < feet; ++i) {
        pass.ankles[i] = FootBonePosition(model, foot->ankles[i]);
        pass.firstAxes[i] = IkAxis(model->m_worldPose->world[foot->ankles[i]], 0);
        pass.normals[i] = {1, 0, 0};
        pass.heights[i] = -MathDot(pass.ankles[i] - H, pass.v);
    }
    // 2. Probes.
    for (uint32_t i = 0; i < feet; ++i) {
        // A foot without contact asks again on each pass; one in contact waits until its ankle has
        // moved reprobeDistance from where the last result was read.
        if (IkLength(pass.ankles[i] - foot->lastProbePositions[i]) >= foot->reprobeDistance ||
            !(foot->contactMask & (1u << i)))
            FootPlaceProbe(foot, i, pass, inverseRoot);
        FootReadProbe(foot, i, &pass);
    }
    // 3. Foot offsets and the pelvis drop.
    float drop = -0.5f * foot->legLengths[0];
    for (uint32_t i = 0; i < feet; ++i) {
        if (!(pass.contact & (1u << i)))
            continue;
        // The ankle's own position cancels out, leaving the depth of the ground below the hip
        // reference bone. An ankle 0.3 above that bone with ground 0.5 below it gives e = 0.2, and
        // moving down by that much keeps its animated 0.3 above the ground.
        const float e = pass.distances[i] - pass.heights[i];
        foot->smoothedOffsets[i] = foot->reset ? e : foot->smoothedOffsets[i] * pass.k + (1.0f - pass.k) * e;
        pass.offsets[i] = foot->smoothedOffsets[i];
        // The lowest ground wins, up to half a leg. For legs of 1 with e of 0.1 and 0.3 the drop
        // is 0.3, which leaves offsets of -0.2 and 0 once smoothing has settled: one knee bends
        // and the other foot is carried by the pelvis.
        drop = std::max(drop, std::min(e, 0.5f * foot->legLengths[i]));
    }
    // 4. The pelvis follows the drop; the whole pose moves with it.
    if (!pass.contact)
        drop = 0.0f;
    const Coord3f wanted = pass.v * drop;
    foot->pelvisOffset = foot->reset ? wanted : wanted * (1.0f - pass.k) + foot->pelvisOffset * pass.k;
    const Coord3f& offset = foot->pelvisOffset;
    // Root moves together with the bones, so a later rebuild from the local pose lands in the same
    // place. ModelIkUpdate passes its own copy, which the aim, look and chain steps then use as
    // well.
    root->m[12] += offset.x;
    root->m[13] += offset.y;
    root->m[14] += offset.z;
    for (uint32_t bone = 0; bone < model->m_worldPose->boneCount; ++bone) {
        float* m = model->m_worldPose->world[bone].m;
        m[12] += offset.x;
        m[13] += offset.y;
        m[14] += offset.z;
    }
    for (uint32_t i = 0; i < feet; ++i) {
        pass.distances[i] -= drop;
        pass.offsets[i] -= drop;
    }
    foot->lastPelvisDrop = drop;
    // 5. Targets, kept below the knee limit; 6. legs.
    bool stepped = false;
    for (uint32_t i = 0; i < feet; ++i) {
        if (!(pass.contact & (1u << i)))
            continue;
        const Coord3f A = FootBonePosition(model, foot->ankles[i]);
        const Coord3f hip = FootBonePosition(model, foot->hips[i]);
        const Coord3f J = A + pass.v * MathDot(hip - A, pass.v);
        Coord3f T = A + pass.v * pass.offsets[i];
        // The limit is the smallest share of the hip's height above the ankle that the leg may
        // fold to. With the hip 1.0 above and a limit of 0.6, B lies 0.4 above the ankle and an
        // offset of -0.5 is cut to -0.4. A limit of 0 puts B on J and never cuts.
        const Coord3f B = J + (A - J) * foot->kneeLimits[i];
        if (MathDot(T - B, B - J) < 0.0f) {
            const Coord3f toB = B - A;
            pass.offsets[i] = IkLength(toB) * (MathDot(toB, pass.v) < 0.0f ? -1.0f : 1.0f);
            pass.distances[i] = pass.heights[i] + pass.offsets[i];
            T = A + pass.v * pass.offsets[i];
        }
        pass.targets[i] = T;
        const KitMatrix4& knee = model->m_worldPose->world[foot->knees[i]];
        const Coord3f& kneeAxis = foot->kneeAxes[i];
        const Coord3f normal = IkAxis(knee, 0) * kneeAxis.x + IkAxis(knee, 1) * kneeAxis.y + IkAxis(knee, 2) * kneeAxis.z;
        KitTwoBoneRequest request{static_cast<uint32_t>(foot->ankles[i]), {T.x, T.y, T.z}, {normal.x, normal.y, normal.z},
                                  root, FOOT_HYPER_EXTENSION_START, FOOT_HYPER_EXTENSION_SCALE};
        KitSolveTwoBone(*model->m_skeleton, request, model->m_localPose, model->m_worldPose);
        // Has to follow the leg solve, because the tilt is measured from the ankle as the solve
        // left it.
        FootTiltAndStep(model, foot, i, &pass, root, &stepped);
    }
    // 7. Store.
    for (uint32_t i = 0; i < feet; ++i) {
        foot->footTargets[i] = pass.targets[i];
        foot->lastFootDistances[i] = pass.distances[i];
        foot->lastAnkleHeights[i] = pass.heights[i];
        foot->groundNormals[i] = pass.normals[i];
    }
    // Written last, since the probes and the tilt above compare against the contacts of the
    // previous pass.
    foot->contactMask = pass.contact;
    foot->reset = 0;
}

ModelFootIkData* FootBlock(CModel* model, const char* message) {
    ModelFootIkData* foot = model->m_ikc ? model->m_ikc->foot : nullptr;
    ASSERTMSG(foot, message);
    return foot;
}

}  // namespace

void ModelFootIkUpdate(CModel* model, KitMatrix4* root, float dt) {
    ModelFootIkData* foot = model->m_ikc ? model->m_ikc->foot : nullptr;
    if (!foot || (model->m_ikc->flags & IK_FLAG_FROZEN) || (model->m_lodFlags & MODEL_IK_LOD_SKIP) ||
        !(foot->flags & FOOT_IK_ENABLED))
        return;
    // Each pass needs its own request. A pass without one, or while inactive, marks the state as
    // stale, so the next solve takes its values directly instead of blending from an old pose.
    if (!(foot->flags & FOOT_IK_UPDATE_REQUESTED) || !foot->active) {
        foot->reset = 1;
        return;
    }
    if (foot->stage == &FootIkPrepare || !foot->stage)
        FootIkPrepare(model, root, dt);
    else
        FootIkSolve(model, root, dt);
    foot->flags &= ~FOOT_IK_UPDATE_REQUESTED;
}

ModelFootIkData* CModel::EnableFootIK() {
    ModelIkComponent* ikc = ModelIkEnsureComponent(this);
    if (!ikc->foot) {
        ModelFootIkData* foot = MemNew<ModelFootIkData>(MemCategoryGetModelGranny());
        foot->model = this;
        foot->stage = &FootIkPrepare;
        for (uint32_t i = 0; i < MODEL_IK_MAX_FEET; ++i) {
            foot->groundNormals[i] = {-0.0f, 0.0f, -1.0f};
            foot->probes[i].flags = IK_PROBE_FOOT;
        }
        // The block must be attached before ModelIkOnSkeleton runs, because that call finds it
        // through the component to look up the root bones.
        ikc->foot = foot;
        ModelIkOnSkeleton(this);
    }
    ModelFootIkData* foot = ikc->foot;
    foot->reset = 1;
    // Repeated calls come through here too, so axes chosen with FootIKSetKneeAxii have to be set
    // again after enabling.
    for (Coord3f& axis : foot->kneeAxes)
        axis = {0, 0, 1};
    foot->contactMask = 0;
    foot->flags |= FOOT_IK_ENABLED;
    return foot;
}

void CModel::FootIKSetParams(uint32_t count, const uint64_t* ankles, uint32_t, float reprobeDistance,
                             const float* kneeLimits) {
    ModelFootIkData* foot =
        FootBlock(this, "modelIKData && \"Foot IK must be enabled prior to calling FootIKSetParams\"");
    count = FootClampCount(this, count, "FootIKSetParams");
    // Only tokens are recorded here; FootIkPrepare looks the bones up later. Passing null for
    // kneeLimits leaves the earlier limits in place.
    foot->deferredAnkleBoneCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        foot->deferredAnkleTokens[i] = ankles[i];
        if (kneeLimits)
            foot->kneeLimits[i] = kneeLimits[i];
    }
    foot->reprobeDistance = reprobeDistance;
}

void CModel::FootIKSetAnkleTokens(uint32_t count, const uint64_t* tokens) {
    ModelFootIkData* foot =
        FootBlock(this, "modelIKData && \"Foot IK must be enabled prior to calling FootIKSetAnkleTokens\"");
    count = FootClampCount(this, count, "FootIKSetAnkleTokens");
    foot->deferredAnkleBoneCount = count;
    for (uint32_t i = 0; i < count; ++i)
        foot->deferredAnkleTokens[i] = tokens[i];
}

void CModel::FootIKSetKneeAxii(uint32_t count, const uint64_t* axes) {
    ModelFootIkData* foot =
        FootBlock(this, "modelIKData && \"Foot IK must be enabled prior to calling FootIKSetKneeAxii\"");
    // A token missing from the table leaves that knee's axis as it was.
    for (uint32_t i = 0; i < std::min(count, MODEL_IK_MAX_FEET); ++i)
        for (const FootKneeAxis& entry : FOOT_KNEE_AXES)
            if (entry.token == axes[i])
                foot->kneeAxes[i] = entry.axis;
}

void CModel::DisableFootIK() {
    // The block and its settings stay allocated; EnableFootIK picks them up again.
    if (m_ikc && m_ikc->foot)
        m_ikc->foot->flags &= ~FOOT_IK_ENABLED;
}

bool CModel::IsFootIKEnabled() const { return m_ikc && m_ikc->foot && (m_ikc->foot->flags & FOOT_IK_ENABLED); }

void CModel::SetFootIKActive(int32_t active) {
    if (!m_ikc || !m_ikc->foot)
        return;
    m_ikc->foot->active = active;
    if (!active)
        m_ikc->foot->reset = 1;
}

void CModel::RequestFootIKUpdate() {
    if (m_ikc && m_ikc->foot)
        m_ikc->foot->flags |= FOOT_IK_UPDATE_REQUESTED;
}

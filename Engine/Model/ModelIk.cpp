// The IK component: its lifetime, the IK pass, the interface operations of
// aim IK, the look bones and the probes, and the shared bone helpers.

#include "Engine/Model/ModelIk.h"

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelTokens.h"

// ---- Vector and bone helpers -------------------------------------------------------------

Coord3f IkRotate(const Quaternion& q, const Coord3f& v) {
    // Rotates without building a matrix and needs a unit quaternion. For 90 degrees about z and v
    // = (1, 0, 0), t is (0, 1.414, 0); v + t * w gives (1, 1, 0), and the last cross product adds
    // (-1, 0, 0), which leaves (0, 1, 0).
    const Coord3f u{q.x, q.y, q.z};
    const Coord3f t = MathCross(u, v) * 2.0f;
    return v + t * q.w + MathCross(u, t);
}

// Finds the turn that brings a onto b, with an angle from 0 to pi. The lengths of a and b do not
// matter; if either is zero, the result is a zero angle about x, so callers can use the axis
// without a check.
void IkAxisAngleBetween(const Coord3f& a, const Coord3f& b, Coord3f* axis, float* angle) {
    const Coord3f na = IkNormalized(a), nb = IkNormalized(b);
    *axis = {1, 0, 0};
    *angle = 0.0f;
    if (IkLengthSq(na) == 0.0f || IkLengthSq(nb) == 0.0f)
        return;
    const float d = std::clamp(MathDot(na, nb), -1.0f, 1.0f);
    const Coord3f c = MathCross(na, nb);
    const float s = IkLength(c);
    // With a sine this small the cross product is too short to give an axis. The same direction
    // keeps the zero turn. For opposite ones, the helper is chosen away from a, since crossing two
    // nearly parallel vectors would fail in the same way.
    if (s < 1e-7f) {
        if (d > 0.0f)
            return;
        // Opposite directions: any axis perpendicular to a.
        const Coord3f helper = std::fabs(na.x) < 0.9f ? Coord3f{1, 0, 0} : Coord3f{0, 1, 0};
        *axis = IkNormalized(MathCross(na, helper));
        *angle = 3.14159265f;
        return;
    }
    *axis = c * (1.0f / s);
    *angle = std::atan2(s, d);
}

// Normalizing the columns takes scale out before the conversion; the axes are expected to be
// perpendicular to each other.
Quaternion IkMatrixRotation(const KitMatrix4& m) {
    float r[3][3];  // column vectors: column k is the image of axis k
    for (int k = 0; k < 3; ++k) {
        const Coord3f axis = IkNormalized(IkAxis(m, k));
        r[0][k] = axis.x;
        r[1][k] = axis.y;
        r[2][k] = axis.z;
    }
    float q[4];
    KitQuatFromRotation(r, q);
    return {q[0], q[1], q[2], q[3]};
}

const KitMatrix4* IkParentMatrix(const CModel* model, int32_t bone, const KitMatrix4* root) {
    const int32_t parent = model->m_skeleton->BoneParent(static_cast<uint32_t>(bone));
    return parent >= 0 ? &model->m_worldPose->world[parent] : root;
}

void IkRebuildBone(CModel* model, int32_t bone, const KitMatrix4* root) {
    KitRebuildWorldBone(*model->m_skeleton, static_cast<uint32_t>(bone), *model->m_localPose, root,
                        model->m_worldPose);
}

// Applies a turn given in world space to a bone whose orientation is stored relative to its
// parent. With P for the parent's rotation, the local turn is inverse(P) * q * P, so P * turn *
// old equals q * P * old: the bone's world rotation followed by q.
void IkTurnBoneWorld(CModel* model, int32_t bone, const Quaternion& q, const KitMatrix4* root) {
    const KitMatrix4* parentMatrix = IkParentMatrix(model, bone, root);
    const Quaternion parent = parentMatrix ? IkMatrixRotation(*parentMatrix) : Quaternion{0, 0, 0, 1};
    // Negating the vector part inverts a quaternion only when it has unit length, which the
    // normalized columns in IkMatrixRotation provide.
    const Quaternion inverse{-parent.x, -parent.y, -parent.z, parent.w};
    // The world turn seen from the parent's frame.
    const Quaternion turn = MathQuaternionMultiply(MathQuaternionMultiply(inverse, q), parent);
    KitTransform& local = model->m_localPose->transforms[bone];
    const Quaternion old{local.orientation[0], local.orientation[1], local.orientation[2], local.orientation[3]};
    const Quaternion result = MathQuaternionMultiply(turn, old);
    local.orientation[0] = result.x;
    local.orientation[1] = result.y;
    local.orientation[2] = result.z;
    local.orientation[3] = result.w;
    KitQuatNormalize(local.orientation);
    local.flags |= KIT_TRANSFORM_ORIENTATION;
    // The world matrix is brought up to date at once, so a following turn of a child bone reads
    // its parent's new rotation.
    IkRebuildBone(model, bone, root);
}

namespace {

Coord3f IkBonePosition(const CModel* model, int32_t bone) {
    return IkTranslation(model->m_worldPose->world[bone]);
}

// ModelIkUpdate skips the solvers without these, and AimResolve puts off reading a direction from
// the pose.
bool IkHasPoses(const CModel* model) {
    return model->m_skeleton && model->m_localPose && model->m_worldPose &&
           (model->m_flags & MODEL_FLAG_POSES_READY);
}

// Column k of m_transform's rotation.
Coord3f IkTransformColumn(const CModel* model, int k) {
    // m_transform is stored by rows with the translation at 3, 7 and 11, unlike KitMatrix4, where
    // the translation is at 12 to 14.
    return {model->m_transform[k], model->m_transform[4 + k], model->m_transform[8 + k]};
}

// ---- Aim definitions ---------------------------------------------------------------------

struct AimDefinitionEntry {
    uint64_t key;
    ModelAimIkStored* definition;
};
// Owns the definitions; aim targets keep plain pointers to them.
TArray<AimDefinitionEntry> s_aimDefinitions;
// Replaced definitions: targets of live models may still point at them.
TArray<ModelAimIkStored*> s_aimRetired;

constexpr float AIM_EPSILON = 1e-6f;
// Change per second: a weight goes from 0 to 1 in a quarter of a second.
constexpr float AIM_WEIGHT_RATE = 4.0f;
constexpr float AIM_TURN_RATE = 6.0f;
constexpr float AIM_FADE_DISTANCE = 108.0f;
constexpr float AIM_FADE_RANGE = 60.0f;
constexpr float AIM_FADE_ANGLE = 1.335177f;
constexpr float AIM_FADE_ANGLE_SCALE = 1.3169627f;
constexpr float AIM_MAX_SIDE_ANGLE = 1.3091017f;
constexpr float AIM_MAX_ELEVATION = 0.5237035f;

// The low half of the key decides and the high half breaks ties: 0x100000002 sorts after
// 0x900000001. The order matters because AimUpdate hands out weight from the front of the list.
bool AimKeyLess(uint64_t a, uint64_t b) {
    const uint32_t aLow = static_cast<uint32_t>(a), bLow = static_cast<uint32_t>(b);
    if (aLow != bLow)
        return aLow < bLow;
    return (a >> 32) < (b >> 32);
}

// Puts a target back to unresolved, with -1 for each bone. Clearing the flags also makes
// AimResolve read a new starting direction; key and weight are left to the caller.
void AimTargetInit(ModelAimTarget* target, uint64_t definitionKey, const ModelAimIkStored* definition) {
    target->definitionKey = definitionKey;
    target->definition = definition;
    target->flags = 0;
    target->forwardFrom = target->forwardTo = target->pivot = -1;
    target->chainBones.SetCount(definition ? definition->chainBones.Count() : 0);
    for (int32_t& bone : target->chainBones)
        bone = -1;
}

// May run any number of times: it looks up the bones that are still -1, so a target that was
// partly resolved carries on from there.
void AimResolve(CModel* model, ModelAimTarget* target) {
    const ModelAimIkStored* definition = target->definition;
    if (!definition)
        return;
    auto resolve = [&](int32_t* bone, uint64_t token) {
        if (*bone < 0)
            *bone = model->GetBoneIndexByToken(token);
    };
    resolve(&target->forwardFrom, definition->forwardFrom);
    resolve(&target->forwardTo, definition->forwardTo);
    if (definition->pivot)
        resolve(&target->pivot, definition->pivot);
    const bool pivotKnown = !definition->pivot || target->pivot >= 0;
    const bool threeKnown = target->forwardFrom >= 0 && target->forwardTo >= 0 && pivotKnown;
    // The smoothed direction starts from where the pose points now, and is read once. Two bones at
    // the same place would give no direction, so the y axis stands in.
    if (threeKnown && !(target->flags & AIM_TARGET_DIRECTION_KNOWN) && IkHasPoses(model)) {
        const Coord3f d = IkBonePosition(model, target->forwardTo) - IkBonePosition(model, target->forwardFrom);
        target->direction = IkLengthSq(d) < AIM_EPSILON ? Coord3f{0, 1, 0} : d;
        target->flags |= AIM_TARGET_DIRECTION_KNOWN;
    }
    bool chainKnown = true;
    for (uint32_t i = 0; i < target->chainBones.Count(); ++i) {
        resolve(&target->chainBones[i], definition->chainBones[i]);
        chainKnown = chainKnown && target->chainBones[i] >= 0;
    }
    // Set once every bone is known; AimSolve refuses to turn a chain that is only partly resolved.
    if (threeKnown && chainKnown)
        target->flags |= AIM_TARGET_RESOLVED;
}

ModelAimTarget* AimFindTarget(ModelAimIkData* aim, uint64_t key, uint32_t* index = nullptr) {
    for (uint32_t i = 0; i < aim->targets.Count(); ++i)
        if (aim->targets[i]->key == key) {
            if (index)
                *index = i;
            return aim->targets[i];
        }
    return nullptr;
}

void AimRemoveAt(ModelAimIkData* aim, uint32_t index) {
    // The list owns its targets through pointers, so the object is deleted before its slot goes.
    // Pointers to other targets remain valid when the slots shift.
    MemDelete(aim->targets[index]);
    aim->targets.RemoveAt(index);
}

// The model's frame for one solve: forward F, up U and the unit forward
// within the plane normal to U (zero when F has no such component).
struct AimFrame {
    Coord3f F, U, flatForward, flatSide;
};

AimFrame AimMakeFrame(const CModel* model, const Coord3f& forward) {
    AimFrame frame;
    // aim->forward is given in model space and is carried to world space here. Up is minus the
    // third column because that axis points down. With F = (1, 0, 0) and U = (0, 0, -1), flatSide
    // comes out as (0, 1, 0).
    frame.F = IkNormalized(IkTransformColumn(model, 0) * forward.x + IkTransformColumn(model, 1) * forward.y +
                           IkTransformColumn(model, 2) * forward.z);
    frame.U = IkNormalized(IkTransformColumn(model, 2) * -1.0f);
    frame.flatForward = IkNormalized(frame.F - frame.U * MathDot(frame.F, frame.U));
    frame.flatSide = MathCross(frame.flatForward, frame.U);
    return frame;
}

// Limits are tested on cosines, which fall as the angle grows: a cosine below this one means the
// direction is further to the side than about 75 degrees.
const float AIM_COS_MAX_SIDE = std::cos(AIM_MAX_SIDE_ANGLE);
const float AIM_SIN_MAX_SIDE = std::sin(AIM_MAX_SIDE_ANGLE);
const float AIM_COS_FADE_ANGLE = std::cos(AIM_FADE_ANGLE);
const float AIM_COS_MAX_ELEVATION = std::cos(AIM_MAX_ELEVATION);
const float AIM_SIN_MAX_ELEVATION = std::sin(AIM_MAX_ELEVATION);

// Turns v about the vertical axis U so that its side angle to F is at most
// the limit, then limits its elevation above the plane normal to U; the
// length is kept. The side angle before the turn goes to sideAngle when
// asked for, computed only where the fade can use it (beyond the fade
// angle; 0 below it). The turns are done with the cosines and sines of the
// limits, so a direction inside both limits comes back unchanged.
Coord3f AimClampDirection(const Coord3f& v, const AimFrame& frame, float* sideAngle = nullptr) {
    if (sideAngle)
        *sideAngle = 0.0f;
    const float lengthSq = IkLengthSq(v);
    if (lengthSq == 0.0f)
        return v;
    const Coord3f& U = frame.U;
    const Coord3f& forward = frame.flatForward;
    const float vUp = MathDot(v, U);
    const Coord3f horizontal = v - U * vUp;
    const float horizontalSq = IkLengthSq(horizontal);
    const bool hasForward = IkLengthSq(forward) > 0.0f;
    Coord3f h;
    bool turned = false;
    // A direction straight up or down has no heading of its own, so it borrows the model's
    // forward.
    if (horizontalSq >= 1e-12f) {
        h = horizontal * (1.0f / std::sqrt(horizontalSq));
        if (hasForward) {
            const float cosSide = std::clamp(MathDot(forward, h), -1.0f, 1.0f);
            if (cosSide < AIM_COS_MAX_SIDE) {
                // Back towards F about U: h keeps its side of F, or, straight
                // behind, goes to the side the model's right hand is on.
                Coord3f side = h - forward * cosSide;
                const float sideSq = IkLengthSq(side);
                const float sideLength = std::sqrt(sideSq);
                side = sideSq >= 1e-14f ? side * (1.0f / sideLength) : frame.flatSide;
                // Measuring the angle inside this branch is enough because the fade angle, 76.5
                // degrees, is larger than the side limit of 75. If the fade started below the
                // limit, angles between the two would be reported as 0.
                if (sideAngle && cosSide < AIM_COS_FADE_ANGLE)
                    *sideAngle = std::atan2(sideLength, cosSide);
                h = forward * AIM_COS_MAX_SIDE + side * AIM_SIN_MAX_SIDE;
                turned = true;
            }
        }
    } else if (hasForward) {
        h = forward;
        turned = true;
    } else {
        h = {0, 0, 0};
    }
    const float length = std::sqrt(lengthSq);
    const float up = vUp / length;
    if (!turned && std::fabs(up) <= AIM_SIN_MAX_ELEVATION)
        return v;
    if (IkLengthSq(h) == 0.0f)
        return v;
    // Both parts are rebuilt from unit vectors, which keeps the length: a direction of length 2
    // that rises 53 degrees comes back with length 2, rising about 30.
    if (std::fabs(up) > AIM_SIN_MAX_ELEVATION)
        return (h * AIM_COS_MAX_ELEVATION + U * std::copysign(AIM_SIN_MAX_ELEVATION, up)) * length;
    // The vertical part stays as it was, and the horizontal part gets the length it had before the
    // side turn.
    return h * std::sqrt(std::max(lengthSq - vUp * vUp, 0.0f)) + U * vUp;
}

// Solves one target with weight w; returns the weight it ends with.
float AimSolve(CModel* model, ModelAimIkData* aim, ModelAimTarget* target, float w, float dt) {
    // The returned weight is what the caller takes from its budget. A target that cannot be
    // resolved returns 0, so its share is left for the ones after it.
    if (!(target->flags & AIM_TARGET_RESOLVED))
        AimResolve(model, target);
    if (!(target->flags & AIM_TARGET_RESOLVED)) {
        model->Log(LOG_ERROR, "Failed to resolve AimIK bone indices.");
        return 0.0f;
    }
    if (target->flags & AIM_TARGET_FADING) {
        w = std::max(w - AIM_WEIGHT_RATE * dt, 0.0f);
        if (w <= AIM_EPSILON)
            return w;
    }
    // Where the current pose points; the chain is turned by the difference between this and the
    // smoothed direction.
    const Coord3f f = IkBonePosition(model, target->forwardTo) - IkBonePosition(model, target->forwardFrom);
    const AimFrame frame = AimMakeFrame(model, aim->forward);
    const Coord3f& F = frame.F;
    const Coord3f P = target->pivot >= 0 ? IkBonePosition(model, target->pivot)
                                         : Coord3f{model->m_transform[3], model->m_transform[7], model->m_transform[11]};
    Coord3f D = aim->target - P;
    const float d = IkLength(D);
    float alpha;  // the side angle before the clamp
    D = AimClampDirection(D, frame, &alpha);
    const float sideFade = std::clamp((alpha - AIM_FADE_ANGLE) * AIM_FADE_ANGLE_SCALE, 0.0f, 1.0f);
    // Only targets that are both far away and far to the side fade back to forward. At full side
    // fade a distance of 138 gives phi = 0.5 and 168 gives 0. Nearer than 108 the product is never
    // positive, so phi stays 1 and the clamped direction is used.
    const float phi = 1.0f - std::clamp((d - AIM_FADE_DISTANCE) * sideFade / AIM_FADE_RANGE, 0.0f, 1.0f);
    // Fading also switches the easing below on, so the return to forward is gradual. Here the
    // blend only rises; SetAimIKBlend can lower it.
    aim->blend = std::min(1.0f - phi + aim->blend, 1.0f);
    D = F + (D - F) * phi;
    Coord3f& S = target->direction;
    if (IkLengthSq(D) > AIM_EPSILON) {
        Coord3f axis;
        float theta;
        IkAxisAngleBetween(S, D, &axis, &theta);
        if (theta > AIM_EPSILON) {
            // A blend of 0 turns all the way at once, and a blend of 1 turns by AIM_TURN_RATE * dt
            // of the angle. For theta = 1 and dt = 1/60 these are 1 and 0.1, and a blend of 0.5
            // gives 0.55.
            const float turn = (std::min(AIM_TURN_RATE * dt * theta, theta) - theta) * aim->blend + theta;
            // S is normal to the axis: the turn is S cos + (axis x S) sin.
            S = IkNormalized(S * std::cos(turn) + MathCross(axis, S) * std::sin(turn));
        }
    }
    // Both directions pass through the same limits, so a pose that already points outside them is
    // not forced back by the chain. S itself is stored without the clamp.
    const Coord3f clampedS = AimClampDirection(S, frame);
    const Coord3f clampedF = AimClampDirection(f, frame);
    if (IkLengthSq(clampedS) < AIM_EPSILON || IkLengthSq(clampedF) < AIM_EPSILON)
        return 0.0f;
    Coord3f axis;
    float theta;
    IkAxisAngleBetween(clampedF, clampedS, &axis, &theta);
    // The pose already points the right way. The weight still counts as used, so later targets do
    // not pull the aim elsewhere.
    if (!(theta > AIM_EPSILON))
        return w;
    const ModelAimIkStored& definition = *target->definition;
    float share = 0.0f;
    for (uint32_t i = 0; i < target->chainBones.Count(); ++i) {
        // What a bone's limit refuses is passed on to the next bone. With theta = 0.6, w = 1, two
        // weights of 0.5 and a first limit of 0.2, the first bone wants 0.3 and gets 0.2. The
        // share left is 0.5 - 0.333 = 0.167, so the second bone wants 0.667 * 0.6 = 0.4.
        share += definition.weights[i] * w;
        const float limit = definition.maxAngles[i];
        const float a = std::clamp(share * theta, -limit, limit);
        if (std::fabs(a) <= AIM_EPSILON)
            continue;
        const int32_t bone = target->chainBones[i];
        // World matrices are not updated inside this loop. The parent's old matrix still serves
        // when bones above it in this chain have turned, because they turned about this same axis
        // and such a turn leaves the axis where it was in the parent's frame.
        Coord3f localAxis = axis;
        const int32_t parent = model->m_skeleton->BoneParent(static_cast<uint32_t>(bone));
        if (parent >= 0) {
            // Through the transpose of the parent's rotation (its unit columns).
            const KitMatrix4& m = model->m_worldPose->world[parent];
            localAxis = IkNormalized({MathDot(IkNormalized(IkAxis(m, 0)), axis),
                                      MathDot(IkNormalized(IkAxis(m, 1)), axis),
                                      MathDot(IkNormalized(IkAxis(m, 2)), axis)});
        }
        float* orientation = model->m_localPose->transforms[bone].orientation;
        const Quaternion old{orientation[0], orientation[1], orientation[2], orientation[3]};
        const Quaternion turned = MathQuaternionMultiply(MathQuaternionFromAxisAngle(localAxis, a), old);
        orientation[0] = turned.x;
        orientation[1] = turned.y;
        orientation[2] = turned.z;
        orientation[3] = turned.w;
        model->m_localPose->transforms[bone].flags |= KIT_TRANSFORM_ORIENTATION;
        share -= a / theta;
    }
    return w;
}

void AimTouch(TArray<int32_t>* touched, const ModelAimTarget& target, float w) {
    // Records the first chain bone alone, once and in sorted order. AimUpdate rebuilds from there,
    // so a definition has to list its chain from the top down.
    if (w > AIM_EPSILON && target.chainBones.Count()) {
        const int32_t bone = target.chainBones[0];
        unsigned at = 0;
        while (at < touched->Count() && (*touched)[at] < bone)
            ++at;
        if (at == touched->Count() || (*touched)[at] != bone)
            touched->InsertAt(at) = bone;
    }
}

bool AimHasAncestorIn(const CModel* model, int32_t bone, const TArray<int32_t>& touched) {
    // The walk starts at the parent, so a bone that is itself in the list does not count as its
    // own ancestor.
    for (int32_t p = model->m_skeleton->BoneParent(static_cast<uint32_t>(bone)); p >= 0;
         p = model->m_skeleton->BoneParent(static_cast<uint32_t>(p)))
        for (const int32_t other : touched)
            if (other == p)
                return true;
    return false;
}

void AimUpdate(CModel* model, const KitMatrix4& root, float dt) {
    ModelAimIkData* aim = model->m_ikc->aim;
    for (ModelAimTarget* target : aim->targets) {
        if (target->flags & AIM_TARGET_FADING)
            continue;
        // The high half of the key identifies the animation control that drives this target. If
        // the control is gone, the weight stays as it is.
        IModelAnimControl* control = model->IsControlAlive(static_cast<uint32_t>(target->key >> 32));
        if (!control)
            continue;
        const float goal = control->GetEffectiveWeight();
        const float step = AIM_WEIGHT_RATE * dt;
        // The inner clamp limits the step and the outer one the range: from 0.2 towards a goal of
        // 1 with dt = 1/60, the weight reaches 0.267.
        target->weight = std::clamp(std::clamp(goal, target->weight - step, target->weight + step), 0.0f, 1.0f);
    }
    // All targets share a total weight of 1, earlier ones first. Weights of 0.7 and 0.6 become 0.7
    // and 0.3, and nothing remains for the default target.
    float budget = 1.0f;
    float aiming = 0.0f;
    // Kept per thread: passes run on job workers, and the list is short.
    thread_local TArray<int32_t> t_aimTouched;
    TArray<int32_t>& touched = t_aimTouched;
    touched.Clear();
    const uint32_t count = aim->targets.Count();
    for (uint32_t i = 0; i < count; ++i) {
        ModelAimTarget* target = aim->targets[i];
        if (budget <= AIM_EPSILON) {
            target->weight = 0.0f;
            continue;
        }
        // Consecutive targets of one definition solve once with their sum.
        if (i + 1 < count && aim->targets[i + 1]->definition == target->definition) {
            ModelAimTarget* next = aim->targets[i + 1];
            next->weight = std::min(next->weight + target->weight, 1.0f);
            target->weight = 0.0f;
            continue;
        }
        float w = std::min(target->weight, budget);
        if (w > AIM_EPSILON) {
            w = AimSolve(model, aim, target, w, dt);
            target->weight = w;
            AimTouch(&touched, *target, w);
        }
        budget -= w;
        if (target->definition && (target->definition->flags & AIM_IK_COUNTS_TOWARDS_AIMING))
            aiming += w;
    }
    // SetAimTarget reads this flag to decide whether a new target point is taken or the stored
    // offset is kept.
    if (aiming >= 0.5f)
        aim->flags |= AIM_FLAG_AIMING;
    else
        aim->flags &= ~AIM_FLAG_AIMING;
    // The default target fills whatever the others left, so its weight needs no smoothing of its
    // own.
    if (budget > AIM_EPSILON && aim->defaultTarget.definition) {
        const float w = AimSolve(model, aim, &aim->defaultTarget, budget, dt);
        AimTouch(&touched, aim->defaultTarget, w);
    }
    // Chains can overlap. Rebuilding from the topmost bones avoids doing the same branch twice,
    // and waiting until now lets all the solves finish first.
    for (const int32_t bone : touched)
        if (!AimHasAncestorIn(model, bone, touched))
            IkRebuildBone(model, bone, &root);
    // Removal waits until the weights have been handed out, since that loop looks at the next
    // entry and uses a fixed count. Going backwards, a removal shifts only entries already
    // visited.
    for (uint32_t i = aim->targets.Count(); i-- > 0;)
        if ((aim->targets[i]->flags & AIM_TARGET_FADING) && aim->targets[i]->weight <= AIM_EPSILON)
            AimRemoveAt(aim, i);
}

// ---- Look -----------------------------------------------------------------------------------

const float LOOK_TAN_SIDE = std::tan(0.52359879f);
// Together with the side limit this forms an ellipse one unit ahead of the look bones, 30 degrees
// wide to each side and 10 degrees up and down.
const float LOOK_TAN_UP = std::tan(0.17453293f);

void LookUpdate(CModel* model, const KitMatrix4& root) {
    ModelAimIkData* aim = model->m_ikc->aim;
    const KitMatrix4& m = model->m_worldPose->world[aim->lookBones[0]];
    // In the first look bone's frame, forward is minus the second axis, up is minus the third, and
    // the first axis runs sideways.
    const Coord3f a = IkAxis(m, 1) * -1.0f;
    const Coord3f b = IkAxis(m, 2) * -1.0f;
    const Coord3f c = IkAxis(m, 0);
    const Coord3f middle =
        (IkBonePosition(model, aim->lookBones[0]) + IkBonePosition(model, aim->lookBones[1])) * 0.5f;
    const Coord3f t = aim->target - middle;
    const Coord3f tn = IkNormalized(t);
    const Coord3f p = t - a * MathDot(t, a);
    const float x = MathDot(p, c), y = MathDot(p, b);
    // The scale s places the sideways part of the target exactly on the ellipse. For x = 1 and y =
    // 0 the denominator is 0.176 and s is 0.577, the tangent of 30 degrees.
    const float denominator =
        std::sqrt(LOOK_TAN_SIDE * LOOK_TAN_SIDE * y * y + LOOK_TAN_UP * LOOK_TAN_UP * x * x);
    // A target straight ahead or behind has no side: the cone's boundary is a.
    Coord3f e = a;
    if (denominator > 1e-12f) {
        const float s = LOOK_TAN_UP * LOOK_TAN_SIDE / denominator;
        e = IkNormalized(a + c * (s * x) + b * (s * y));
    }
    // The larger dot product is the smaller angle from forward, so a target inside the cone is
    // used as it is and one outside is replaced by the cone's edge in the same direction.
    const Coord3f g = MathDot(e, a) > MathDot(tn, a) ? e : tn;
    Coord3f axis;
    float theta;
    IkAxisAngleBetween(a, g, &axis, &theta);
    if (theta == 0.0f)
        return;
    const Quaternion q = MathQuaternionFromAxisAngle(axis, theta * aim->lookWeight);
    // Both bones get the same world turn, worked out from the first one and the point midway
    // between them; neither aims at the target by itself.
    IkTurnBoneWorld(model, aim->lookBones[0], q, &root);
    IkTurnBoneWorld(model, aim->lookBones[1], q, &root);
}

}  // namespace

// ---- Definitions dictionary -------------------------------------------------------------------

void AimIkDefinitionAdd(uint64_t key, const ModelAimIkDefinition& definition) {
    ModelAimIkStored* stored = MemNew<ModelAimIkStored>(MemCategoryGetModelGranny());
    stored->forwardFrom = definition.forwardFrom;
    stored->forwardTo = definition.forwardTo;
    stored->pivot = definition.pivot;
    stored->flags = definition.flags;
    // Bones, maximum angles and weights are parallel lists of one length, because AimSolve reads
    // all three with the same index.
    stored->chainBones.Assign(definition.chainBones, definition.chainBoneCount);
    stored->maxAngles.Assign(definition.maxAngles, definition.chainBoneCount);
    stored->weights.Assign(definition.weights, definition.chainBoneCount);
    stored->extraTokens.Assign(definition.extraTokens, definition.extraCount);
    for (AimDefinitionEntry& entry : s_aimDefinitions)
        if (entry.key == key) {
            s_aimRetired.Add(entry.definition);
            entry.definition = stored;
            return;
        }
    s_aimDefinitions.Add({key, stored});
}

// Aim targets keep plain pointers to definitions, including replaced ones, so no model may solve
// or read its targets after this call.
void AimIkDefinitionsClear() {
    for (AimDefinitionEntry& entry : s_aimDefinitions)
        MemDelete(entry.definition);
    for (ModelAimIkStored* definition : s_aimRetired)
        MemDelete(definition);
    s_aimDefinitions.Free();
    s_aimRetired.Free();
}

const ModelAimIkStored* ModelAimIkDefinitionFind(uint64_t key) {
    for (const AimDefinitionEntry& entry : s_aimDefinitions)
        if (entry.key == key)
            return entry.definition;
    return nullptr;
}

// ---- Component -------------------------------------------------------------------------------

ModelIkComponent* ModelIkEnsureComponent(CModel* model) {
    if (!model->m_ikc)
        model->m_ikc = MemNew<ModelIkComponent>(MemCategoryGetModelGranny());
    return model->m_ikc;
}

ModelAimIkData* ModelIkEnsureAim(CModel* model) {
    ModelIkComponent* ikc = ModelIkEnsureComponent(model);
    if (!ikc->aim) {
        ikc->aim = MemNew<ModelAimIkData>(MemCategoryGetModelGranny());
        // The skeleton may have been set long before the aim block exists, so its look bones are
        // looked up now.
        ModelIkOnSkeleton(model);
    }
    return ikc->aim;
}

void ModelIkDestroy(CModel* model) {
    ModelIkComponent* ikc = model->m_ikc;
    if (!ikc)
        return;
    if (ikc->aim) {
        // Targets are separate allocations and go before the list that holds them. Their
        // definitions belong to the dictionary and are left alone.
        for (ModelAimTarget* target : ikc->aim->targets)
            MemDelete(target);
        MemDelete(ikc->aim);
    }
    MemDelete(ikc->foot);
    MemDelete(ikc->terrain);
    ModelIkChainSetRemove(ikc);
    MemDelete(ikc);
    model->m_ikc = nullptr;
}

// Runs when a block is created as well as on skeleton changes, so it has to give the same result
// when repeated. An index of -1 tells the users of these bones to do without them.
void ModelIkOnSkeleton(CModel* model) {
    ModelIkComponent* ikc = model->m_ikc;
    if (!ikc)
        return;
    const bool skeleton = model->m_skeleton != nullptr;
    if (ModelFootIkData* foot = ikc->foot) {
        if (skeleton && !foot->rootBonesResolved) {
            foot->rootBones[0] = model->GetBoneIndexByToken(MODEL_IK_HIP_REFERENCE_BONE);
            foot->rootBones[1] = model->GetBoneIndexByToken(MODEL_IK_ROOT_HEIGHT_BONE);
            foot->rootBonesResolved = 1;
        } else if (!skeleton) {
            foot->rootBones[0] = foot->rootBones[1] = -1;
            foot->rootBonesResolved = 0;
        }
    }
    if (ModelAimIkData* aim = ikc->aim) {
        if (skeleton) {
            aim->lookBones[0] = model->GetBoneIndexByToken(MODEL_IK_LOOK_BONE_FIRST);
            aim->lookBones[1] = model->GetBoneIndexByToken(MODEL_IK_LOOK_BONE_SECOND);
            aim->flags |= AIM_FLAG_LOOK_RESOLVED;
        } else {
            aim->lookBones[0] = aim->lookBones[1] = -1;
            aim->flags &= ~AIM_FLAG_LOOK_RESOLVED;
        }
    }
}

void ModelIkUpdate(CModel* model, const KitMatrix4& transform, float dt) {
    // Foot IK lowers this copy along with the pose, and the steps below work from the lowered root
    // while the caller's transform stays unchanged.
    KitMatrix4 root = transform;
    if (ModelIkComponent* ikc = model->m_ikc; ikc && IkHasPoses(model)) {
        if (!(ikc->flags & IK_FLAG_FROZEN))
            ModelFootIkUpdate(model, &root, dt);
        if (ikc->aim && (model->m_flags & MODEL_FLAG_AIM_IK_ALLOWED))
            AimUpdate(model, root, dt);
        const ModelAimIkData* aim = ikc->aim;
        // All three bits are needed. The target bit keeps the look bones from turning to a point
        // that SetAimTarget has not yet supplied.
        constexpr uint32_t LOOK_READY = AIM_FLAG_LOOK_RESOLVED | AIM_FLAG_LOOK_ENABLED | AIM_FLAG_TARGET_SET;
        if (aim && (aim->flags & LOOK_READY) == LOOK_READY && !(model->m_lodFlags & MODEL_IK_LOD_SKIP) &&
            aim->lookBones[0] >= 0 && aim->lookBones[1] >= 0)
            LookUpdate(model, root);
        ModelIkChainsUpdate(model, root, dt);
    }
    // Stands outside the pose check, so constraints are run even for a model without poses or an
    // IK component.
    ModelIkRunBoneConstraints(model, root, dt);
}

// ---- Aim targets ----------------------------------------------------------------------------

void CModel::AddAimTarget(uint64_t key, uint64_t definitionKey) {
    ModelAimIkData* aim = ModelIkEnsureAim(this);
    // A key that is already present keeps its target, even if another definition is asked for;
    // SetAimIKOverride therefore removes its target first.
    if (AimFindTarget(aim, key))
        return;
    const ModelAimIkStored* definition = ModelAimIkDefinitionFind(definitionKey);
    if (!definition)
        return;
    unsigned at = 0;
    while (at < aim->targets.Count() && AimKeyLess(aim->targets[at]->key, key))
        ++at;
    ModelAimTarget* target = MemNew<ModelAimTarget>(MemCategoryGetModelGranny());
    target->key = key;
    AimTargetInit(target, definitionKey, definition);
    // Starting from the direction of a target with the same definition lets one control take over
    // from another without the aim jumping. The flag keeps AimResolve from overwriting it with the
    // pose's direction.
    for (const ModelAimTarget* other : aim->targets)
        if (other->definition == definition) {
            target->direction = other->direction;
            target->flags |= AIM_TARGET_DIRECTION_KNOWN;
        }
    aim->targets.InsertAt(at) = target;
    AimResolve(this, target);
}

void CModel::RemoveAimTarget(uint64_t key, bool fade) {
    ModelAimIkData* aim = m_ikc ? m_ikc->aim : nullptr;
    uint32_t index = 0;
    ModelAimTarget* target = aim ? AimFindTarget(aim, key, &index) : nullptr;
    if (!target)
        return;
    // A fading target stays in the list until AimSolve has brought its weight down and AimUpdate
    // removes it. Without any weight there is nothing to fade, so it goes at once.
    if (fade && target->weight > AIM_EPSILON)
        target->flags |= AIM_TARGET_FADING;
    else
        AimRemoveAt(aim, index);
}

// ---- Interface -----------------------------------------------------------------------------

bool CModel::HasIK() const { return m_ikc && (m_ikc->aim || m_ikc->foot || m_ikc->chainSet); }

void CModel::SetAimIKAllowed(bool allowed) {
    if (allowed)
        m_flags |= MODEL_FLAG_AIM_IK_ALLOWED;
    else
        m_flags &= ~MODEL_FLAG_AIM_IK_ALLOWED;
}

void CModel::GetAimIKWeights(TArray<uint64_t>* definitions, TArray<float>* weights) const {
    const ModelAimIkData* aim = m_ikc ? m_ikc->aim : nullptr;
    if (!aim)
        return;
    float before = 0.0f;
    // Results are appended to the caller's arrays. Each weight is cut to what the earlier ones
    // left of 1: weights of 0.7 and 0.6 are reported as 0.7 and 0.3, and anything after them as 0.
    for (const ModelAimTarget* target : aim->targets) {
        definitions->Add(target->definitionKey);
        weights->Add(std::min(target->weight, std::max(1.0f - before, 0.0f)));
        before += target->weight;
    }
}

uint64_t CModel::GetDefaultAimIK() const {
    const ModelAimIkData* aim = m_ikc ? m_ikc->aim : nullptr;
    return aim && aim->defaultTarget.definition ? aim->defaultTarget.definitionKey : 0;
}

void CModel::SetDefaultAimIK(uint64_t key) {
    if (!(m_flags & MODEL_FLAG_AIM_IK_ALLOWED))
        return;
    ModelAimIkData* aim = ModelIkEnsureAim(this);
    ModelAimTarget& target = aim->defaultTarget;
    const ModelAimIkStored* definition = key ? ModelAimIkDefinitionFind(key) : nullptr;
    target.key = AIM_OVERRIDE_KEY;
    // Setting the same default again keeps its resolved bones and smoothed direction. A zero or
    // unknown key clears the default instead.
    if (target.definition == definition)
        return;
    AimTargetInit(&target, definition ? key : 0, definition);
    AimResolve(this, &target);
}

void CModel::SetAimIKOverride(uint64_t key) {
    if (!(m_flags & MODEL_FLAG_AIM_IK_ALLOWED))
        return;
    ModelAimIkData* aim = ModelIkEnsureAim(this);
    const ModelAimIkStored* definition = ModelAimIkDefinitionFind(key);
    if (!definition) {
        RemoveAimTarget(AIM_OVERRIDE_KEY, false);
        return;
    }
    ModelAimTarget* target = AimFindTarget(aim, AIM_OVERRIDE_KEY);
    if (target && target->definition != definition) {
        RemoveAimTarget(AIM_OVERRIDE_KEY, false);
        target = nullptr;
    }
    if (!target) {
        AddAimTarget(AIM_OVERRIDE_KEY, key);
        // AddAimTarget returns nothing, so the new target is looked up again. It must be there,
        // because its definition was found above.
        target = AimFindTarget(aim, AIM_OVERRIDE_KEY);
    }
    target->weight = 1.0f;
    // Cancels a fade begun by RemoveAimTarget, which would otherwise keep lowering the weight and
    // then delete the target.
    target->flags &= ~AIM_TARGET_FADING;
}

void CModel::SetAimIKOverrideWeight(float weight) {
    if (!(m_flags & MODEL_FLAG_AIM_IK_ALLOWED) || !m_ikc || !m_ikc->aim)
        return;
    if (ModelAimTarget* target = AimFindTarget(m_ikc->aim, AIM_OVERRIDE_KEY))
        target->weight = weight;
}

void CModel::SetAimIKBlend(float blend) {
    if (m_ikc && m_ikc->aim)
        m_ikc->aim->blend = blend;
}

void CModel::SetAimTarget(const Coord3f& anchor, const Coord3f& target) {
    if (!m_ikc)
        return;
    // Chains that follow the aim get the point as given, whether or not aim IK is allowed.
    if (ModelIkChainSet* set = m_ikc->chainSet)
        for (ModelIkChain& chain : set->chains)
            if (chain.definition->targetKind == MODEL_IK_TARGET_AIM)
                chain.probe.resultPosition = target;
    ModelAimIkData* aim = m_ikc->aim;
    if (!aim || !(m_flags & MODEL_FLAG_AIM_IK_ALLOWED))
        return;
    aim->anchor = anchor;
    // While aiming, the offset stored earlier is kept and the new point is ignored. With an offset
    // of (10, 0, 0) and the anchor now at (2, 0, 0), the target becomes (12, 0, 0), so it moves
    // with the anchor.
    if (!(aim->flags & AIM_FLAG_AIMING)) {
        aim->target = target;
        aim->targetOffset = target - anchor;
    } else {
        aim->target = anchor + aim->targetOffset;
    }
    aim->flags |= AIM_FLAG_TARGET_SET;
}

void CModel::SetAimTargetPoint(const Coord3f& point) { SetAimTarget(point, point); }

void CModel::SetAimForward(const Coord3f& axis) {
    // A zero axis is ignored, which keeps the last usable forward direction.
    if (IkLengthSq(axis) > 0.0f)
        ModelIkEnsureAim(this)->forward = IkNormalized(axis);
}

void CModel::GetStrongestAimTarget(uint32_t* count, const uint64_t** tokens) const {
    *count = 0;
    *tokens = nullptr;
    const ModelAimIkData* aim = m_ikc ? m_ikc->aim : nullptr;
    if (!aim)
        return;
    // On equal weights the earlier target wins. The tokens returned still belong to its definition
    // and must not be used after the definitions are cleared.
    const ModelAimTarget* strongest = nullptr;
    for (const ModelAimTarget* target : aim->targets)
        if (!strongest || target->weight > strongest->weight)
            strongest = target;
    if (strongest && strongest->definition) {
        *count = strongest->definition->extraTokens.Count();
        *tokens = strongest->definition->extraTokens.Data();
    }
}

float CModel::GetIKRootHeight() const {
    const ModelFootIkData* foot = m_ikc ? m_ikc->foot : nullptr;
    if (!foot || foot->rootBones[1] < 0)
        return 0.0f;
    Coord3f offset;
    // A named offset takes priority over the rest pose. It is in world space, so the model's own
    // position is taken off, and the sign is turned because z points down: -35 with the model at 5
    // gives a height of 40.
    if (GetActionOffsetWorld(MODEL_IK_ROOT_HEIGHT_OFFSET, &offset))
        return -(offset.z - m_transform[11]);
    // The rest-pose world position: the translation of the inverse of the
    // bone's inverse rest matrix.
    const KitMatrix4 inverseWorld = m_skeleton->BoneInverseWorld(static_cast<uint32_t>(foot->rootBones[1]));
    Matrix43 m;
    ModelUtil4x4ToMatrix43(inverseWorld, &m);
    Matrix43 rest;
    MathMatrixInvert(&rest, m);
    return -rest.m[2][3];
}

void CModel::EnableLook(bool enable) {
    if (enable)
        ModelIkEnsureAim(this)->flags |= AIM_FLAG_LOOK_ENABLED;
    else if (m_ikc && m_ikc->aim)
        m_ikc->aim->flags &= ~AIM_FLAG_LOOK_ENABLED;
}

bool CModel::IsLookEnabled() const { return m_ikc && m_ikc->aim && (m_ikc->aim->flags & AIM_FLAG_LOOK_ENABLED); }

void CModel::SetLookWeight(float weight) {
    if (m_ikc && m_ikc->aim)
        m_ikc->aim->lookWeight = weight;
}

void CModel::SetIKFrozen(bool frozen) {
    // Freezing creates the component if needed, so the flag holds for IK that is set up later.
    // Clearing it has no need of one.
    if (frozen)
        ModelIkEnsureComponent(this)->flags |= IK_FLAG_FROZEN;
    else if (m_ikc)
        m_ikc->flags &= ~IK_FLAG_FROZEN;
}

bool CModel::IsIKFrozen() const { return m_ikc && (m_ikc->flags & IK_FLAG_FROZEN); }

void CModel::SetIKChainsFlag(bool set) {
    if (!m_ikc)
        return;
    if (set)
        m_ikc->flags |= IK_FLAG_CHAINS;
    else
        m_ikc->flags &= ~IK_FLAG_CHAINS;
}

bool CModel::GetIKChainsFlag() const { return m_ikc && (m_ikc->flags & IK_FLAG_CHAINS); }

void CModel::CollectIKTargets(TArray<ModelIkProbe*>* probes) {
    if (!m_ikc)
        return;
    // Makes room for the largest number this call can add: the chain probes, all the foot probes
    // and the single terrain probe.
    probes->GrowFor(probes->Count() + m_ikc->probeCount + MODEL_IK_MAX_FEET + 1);
    // The list points into the model's own blocks, so results are written in place and read by the
    // next pass; it must not outlive the component. Foot and terrain probes are added whether
    // requested or not, chain probes only on request.
    if (ModelFootIkData* foot = m_ikc->foot)
        for (ModelIkProbe& probe : foot->probes)
            probes->Add(&probe);
    if (ModelTerrainOrientData* terrain = m_ikc->terrain)
        probes->Add(&terrain->probe);
    if (ModelIkChainSet* set = m_ikc->chainSet)
        for (ModelIkChain& chain : set->chains)
            if (chain.definition->targetKind == MODEL_IK_TARGET_PROBE && (chain.probe.flags & IK_PROBE_REQUESTED))
                probes->Add(&chain.probe);
}

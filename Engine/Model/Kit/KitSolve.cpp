// Two-bone and cyclic-coordinate-descent solves and the retargeter.

#include "Engine/Model/Kit/KitSolve.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

using Vec = float[3];

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
void Sub(const float a[3], const float b[3], float out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}
// Scales v to unit length in place. The negated comparison also catches a NaN length, and in both
// refused cases v is left as it was, so callers test the result before using v as a direction.
bool NormalizeIfLong(float v[3]) {
    const float length = Length(v);
    if (!(length > 1e-12f))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

// The pointer refers into the world pose itself, so what it reads changes as soon as the bone is
// rebuilt; copy the value to keep an old position.
const float* WorldPosition(const KitWorldPose& world, uint32_t bone) { return &world.world[bone].m[12]; }

// The rotation taking direction a onto direction b (both unit).
void QuatBetween(const float a[3], const float b[3], float q[4]) {
    const float d = MathDot3(a, b);
    float axis[3];
    MathCross3(a, b, axis);
    // For opposite directions the cross product and 1 + d both vanish, leaving no axis. Any half
    // turn about a perpendicular axis will do, built from x unless a already lies mostly along x.
    if (d < -0.999999f) {
        const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        MathCross3(std::fabs(a[0]) < 0.9f ? x : y, a, axis);
        NormalizeIfLong(axis);
        q[0] = axis[0];
        q[1] = axis[1];
        q[2] = axis[2];
        q[3] = 0.0f;
        return;
    }
    // The cross product with 1 + d as w is a multiple of the half-angle quaternion, so normalising
    // is enough. For x onto y this is (0, 0, 1, 1), which becomes (0, 0, 0.707, 0.707), 90 degrees
    // about z.
    q[0] = axis[0];
    q[1] = axis[1];
    q[2] = axis[2];
    q[3] = 1.0f + d;
    KitQuatNormalize(q);
}

// The rotation of a world matrix's upper 3 x 3 (rows normalised first).
void MatrixRotation(const KitMatrix4& m, float q[4]) {
    float r[3][3];  // column-vector convention: r = transpose of the row-vector block
    for (int row = 0; row < 3; ++row) {
        float v[3] = {m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]};
        // Dividing out each row's length removes the scale, which would otherwise distort the
        // quaternion.
        NormalizeIfLong(v);
        for (int col = 0; col < 3; ++col)
            r[col][row] = v[col];
    }
    KitQuatFromRotation(r, q);
}

// Turns the bone in world space by the rotation q about its own position and
// rebuilds it and its descendants.
void TurnBone(const CKitSkeleton& skeleton, uint32_t bone, const float q[4], const KitMatrix4* root,
              KitLocalPose* local, KitWorldPose* world) {
    // Stays identity for a root bone when no root matrix is given.
    float parent[4] = {0, 0, 0, 1};
    const int32_t parentBone = skeleton.BoneParent(bone);
    if (parentBone >= 0)
        MatrixRotation(world->world[parentBone], parent);
    else if (root)
        MatrixRotation(*root, parent);
    // The local turn is the world turn seen from the parent's frame.
    const float inverseParent[4] = {-parent[0], -parent[1], -parent[2], parent[3]};
    float turn[4];
    // With P the parent's rotation, the turned world rotation q * P * local must equal P * local',
    // so local' is (P^-1 * q * P) * local. The conjugate serves as the inverse because P is of
    // unit length. The next calls pass one array as both input and output, which KitQuatMultiply
    // has to allow.
    KitQuatMultiply(inverseParent, q, turn);
    KitQuatMultiply(turn, parent, turn);
    float* orientation = local->transforms[bone].orientation;
    KitQuatMultiply(turn, orientation, orientation);
    KitQuatNormalize(orientation);
    // With the flag clear the new orientation would be taken as identity when the matrix is built.
    local->transforms[bone].flags |= KIT_TRANSFORM_ORIENTATION;
    KitRebuildWorldBone(skeleton, bone, *local, root, world);
}

// Swings the bone so that the world point from, carried along with it, lands on the ray towards
// to. Only direction is matched, not distance. Nothing changes when either point coincides with
// the bone's own position.
void AimBone(const CKitSkeleton& skeleton, uint32_t bone, const float from[3], const float to[3],
             const KitMatrix4* root, KitLocalPose* local, KitWorldPose* world) {
    float a[3], b[3];
    Sub(from, WorldPosition(*world, bone), a);
    Sub(to, WorldPosition(*world, bone), b);
    if (!NormalizeIfLong(a) || !NormalizeIfLong(b))
        return;
    float q[4];
    QuatBetween(a, b, q);
    TurnBone(skeleton, bone, q, root, local, world);
}

}  // namespace

bool KitSolveTwoBone(const CKitSkeleton& skeleton, const KitTwoBoneRequest& request, KitLocalPose* local,
                     KitWorldPose* world) {
    if (request.endBone >= skeleton.BoneCount())
        return false;
    const int32_t middle = skeleton.BoneParent(request.endBone);
    const int32_t top = middle >= 0 ? skeleton.BoneParent(static_cast<uint32_t>(middle)) : -1;
    if (top < 0)
        return false;
    return KitSolveTwoBoneExplicit(skeleton, static_cast<uint32_t>(top), static_cast<uint32_t>(middle),
                                   request.endBone, request, local, world);
}

bool KitSolveTwoBoneExplicit(const CKitSkeleton& skeleton, uint32_t top, uint32_t middle, uint32_t end,
                             const KitTwoBoneRequest& request, KitLocalPose* local, KitWorldPose* world) {
    const uint32_t count = skeleton.BoneCount();
    if (top >= count || middle >= count || end >= count || end >= world->boneCount)
        return false;
    Vec a, b, c, upper, lower, toGoal;
    std::memcpy(a, WorldPosition(*world, top), sizeof(a));
    std::memcpy(b, WorldPosition(*world, middle), sizeof(b));
    std::memcpy(c, WorldPosition(*world, end), sizeof(c));
    Sub(b, a, upper);
    Sub(c, b, lower);
    Sub(request.goal, a, toGoal);
    const float l1 = Length(upper), l2 = Length(lower);
    // Measured before the check below normalises toGoal in place.
    float distance = Length(toGoal);
    if (!(l1 > 1e-6f) || !(l2 > 1e-6f) || !NormalizeIfLong(toGoal) || !std::isfinite(distance))
        return false;
    const float reach = l1 + l2;
    const float start = request.hyperExtensionStart * reach;
    // With both bones 1 long, a start of 0.9 and a scale of 0.5, a goal 2.0 away is treated as
    // 1.9, keeping a slight bend; one 2.4 away gives 2.1 and is then cut to the reach of 2.
    if (distance > start)
        distance = start + (distance - start) * request.hyperExtensionScale;
    if (distance > reach)
        distance = reach;
    // Folded back on itself, the limb cannot bring its end closer than this: lengths 3 and 1 reach
    // no nearer than 2.
    const float least = std::fabs(l1 - l2);
    if (distance < least)
        distance = least;
    // The bend direction: in the plane whose normal was given, else towards
    // the current middle joint.
    Vec bend;
    Vec normal = {request.planeNormal[0], request.planeNormal[1], request.planeNormal[2]};
    if (NormalizeIfLong(normal)) {
        MathCross3(normal, toGoal, bend);
    } else {
        // Removing the part of the upper bone along the goal line leaves the side the middle joint
        // currently bends to.
        const float along = MathDot3(upper, toGoal);
        for (int i = 0; i < 3; ++i)
            bend[i] = upper[i] - along * toGoal[i];
    }
    // A straight limb, or a normal parallel to the goal line, gives no bend direction, so any
    // perpendicular is taken.
    if (!NormalizeIfLong(bend)) {
        const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        MathCross3(toGoal, std::fabs(toGoal[0]) < 0.9f ? x : y, bend);
        NormalizeIfLong(bend);
    }
    // Law of cosines for the angle at the top joint. Lengths 1 and 1 with distance 1 give 0.5,
    // placing the knee 0.5 along the goal line and 0.866 to the side.
    float cosine = (l1 * l1 + distance * distance - l2 * l2) / (2.0f * l1 * distance);
    // Rounding can push the value just past 1, which would make the square root below NaN.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    const float sine = std::sqrt(1.0f - cosine * cosine);
    Vec knee, foot;
    for (int i = 0; i < 3; ++i) {
        knee[i] = a[i] + l1 * (cosine * toGoal[i] + sine * bend[i]);
        foot[i] = a[i] + distance * toGoal[i];
    }
    // The top bone must turn first, as that carries the middle and end bones with it. The second
    // aim therefore reads the end's position afresh, while this one uses the middle's saved
    // position.
    AimBone(skeleton, top, b, knee, request.root, local, world);
    AimBone(skeleton, middle, WorldPosition(*world, end), foot, request.root, local, world);
    // True means the solve ran; a goal out of reach still returns true.
    return true;
}

bool KitSolveCcd(const CKitSkeleton& skeleton, uint32_t linkCount, uint32_t endBone, const float goal[3],
                 uint32_t iterations, const KitMatrix4* root, KitLocalPose* local, KitWorldPose* world,
                 float tolerance) {
    if (endBone >= skeleton.BoneCount() || endBone >= world->boneCount)
        return false;
    auto close = [&] {
        Vec miss;
        Sub(goal, WorldPosition(*world, endBone), miss);
        return Length(miss) <= tolerance;
    };
    // Testing before each pass leaves the pose untouched when the goal is already met.
    for (uint32_t pass = 0; pass < iterations && !close(); ++pass) {
        // Each pass works from the end bone's parent up towards the root, stopping early if the
        // chain has fewer than linkCount bones.
        int32_t link = skeleton.BoneParent(endBone);
        for (uint32_t n = 0; n < linkCount && link >= 0; ++n, link = skeleton.BoneParent(static_cast<uint32_t>(link))) {
            Vec endPosition;
            // Read again for every link, since the previous link's turn moved the end bone.
            std::memcpy(endPosition, WorldPosition(*world, endBone), sizeof(endPosition));
            AimBone(skeleton, static_cast<uint32_t>(link), endPosition, goal, root, local, world);
        }
    }
    // A false result here does not undo the turns already made.
    return close();
}

CKitRetargeter::CKitRetargeter(const CKitSkeleton& from, const CKitSkeleton& to) : m_to(to) {
    m_source.SetCount(to.BoneCount());
    // Indexed by target bone, holding the source bone or -1. The source skeleton is needed only
    // here, but m_to keeps viewing the target's data, which must outlive the retargeter.
    for (uint32_t bone = 0; bone < to.BoneCount(); ++bone)
        m_source[bone] = from.FindBone(to.BoneName(bone));
}

void CKitRetargeter::Retarget(const KitLocalPose& from, KitLocalPose* to) const {
    for (uint32_t bone = 0; bone < m_source.Count() && bone < to->boneCount; ++bone) {
        KitTransform* out = &to->transforms[bone];
        *out = m_to.BoneLocal(bone);
        const int32_t source = m_source[bone];
        // The source pose may hold fewer bones than its skeleton, so the index is checked against
        // the pose too.
        if (source < 0 || static_cast<uint32_t>(source) >= from.boneCount)
            continue;
        const KitTransform& in = from.transforms[source];
        std::memcpy(out->orientation, in.orientation, sizeof(out->orientation));
        std::memcpy(out->scaleShear, in.scaleShear, sizeof(out->scaleShear));
        // The position flag stays with the rest transform and the others follow the copied parts.
        // Rest flags 3 and source flags 4 give 5: rest position, identity orientation, source
        // scale/shear.
        out->flags = (out->flags & KIT_TRANSFORM_POSITION) | (in.flags & ~KIT_TRANSFORM_POSITION);
    }
}

// The caller owns the result and gives it back through KitReleaseRetargeter.
CKitRetargeter* KitAcquireRetargeter(const CKitSkeleton& from, const CKitSkeleton& to) {
    return MemNew<CKitRetargeter>(MemCategoryGetModelGranny(), from, to);
}

void KitReleaseRetargeter(CKitRetargeter* retargeter) { MemDelete(retargeter); }

#pragma once
// Inverse kinematics and retargeting in the skeletal layer. Solves turn the
// bones' local orientations in the local pose and rebuild the world pose of
// the bones they moved; positions and scale/shear stay as they are.

#include <cstdint>

#include "Engine/Model/Kit/KitControl.h"

struct KitTwoBoneRequest {
    uint32_t endBone;
    float goal[3];         // world position for the end bone
    float planeNormal[3];  // the bend plane's normal; zero keeps the current bend
    const KitMatrix4* root;  // the root bones' parent matrix, or null
    // Past hyperExtensionStart of the full reach, the remaining reach is
    // scaled by hyperExtensionScale (1 keeps it straight).
    float hyperExtensionStart = 1.0f;
    float hyperExtensionScale = 1.0f;
};
// The end bone, its parent and grandparent. False (pose unchanged) when the
// end bone has no two ancestors or a bone has zero length.
bool KitSolveTwoBone(const CKitSkeleton& skeleton, const KitTwoBoneRequest& request, KitLocalPose* local,
                     KitWorldPose* world);
// The same with the three bones given.
bool KitSolveTwoBoneExplicit(const CKitSkeleton& skeleton, uint32_t top, uint32_t middle, uint32_t end,
                             const KitTwoBoneRequest& request, KitLocalPose* local, KitWorldPose* world);

// Cyclic coordinate descent over the linkCount bones above the end bone.
// True when the end bone comes within tolerance of the goal.
bool KitSolveCcd(const CKitSkeleton& skeleton, uint32_t linkCount, uint32_t endBone, const float goal[3],
                 uint32_t iterations, const KitMatrix4* root, KitLocalPose* local, KitWorldPose* world,
                 float tolerance = 1e-3f);

// Maps bones of one skeleton to another by name.
class CKitRetargeter {
public:
    CKitRetargeter(const CKitSkeleton& from, const CKitSkeleton& to);
    // The target pose takes each matched bone's orientation and scale/shear
    // from the source pose and keeps its own rest position; unmatched bones
    // take their rest transform.
    void Retarget(const KitLocalPose& from, KitLocalPose* to) const;
    int32_t SourceOf(uint32_t targetBone) const { return m_source[targetBone]; }

private:
    CKitSkeleton m_to;
    TArray<int32_t> m_source;
};
CKitRetargeter* KitAcquireRetargeter(const CKitSkeleton& from, const CKitSkeleton& to);
void KitReleaseRetargeter(CKitRetargeter* retargeter);

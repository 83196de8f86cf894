#pragma once
// The bone-constraint records of a model, shared by the simulation, the
// animated constraint channels and the tests.

#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitPose.h"
#include "Engine/Model/Model.h"

#include "Core/Basics/MathTypes.h"

class CModel;
struct ModelBoneConstraintV63;

using BcVec = Coord3f;

struct BoneConstraintLink {
    int32_t bone;
    BcVec direction;  // in the frame of the linked bone's parent
    float minimum;
    float maximum;
    uint64_t token;
};

struct BoneConstraint {
    uint8_t curves[BCC_COUNT] = {};
    int32_t boneIndex = -1;
    uint32_t flags = 0;
    uint64_t bone = 0;  // token
    TArray<BoneConstraintLink> links;
    BcVec tangent{};        // unit, perpendicular to the rest direction, parent's frame
    BcVec angularAxis{1, 0, 0};
    BcVec angularOrigin{};  // the parent's world position at the last step
    float angularSpeed = 0.0f;     // radians per second
    BcVec distanceVelocity{};      // units per second
    BcVec seenParent{};            // the parent's world position at the last pass
    BcVec worldPosition{};         // the simulated point
    BcVec worldTangent{};
    float twistSide = 0.0f;
    float base[BCP_COUNT] = {};
    float current[BCP_COUNT] = {};  // base, overwritten by animation
};

struct ModelConstraintComponent {
    ~ModelConstraintComponent();
    TArray<BoneConstraint*> constraints;  // by bone index: parents first
    float leftover = 0.0f;                // simulation time not yet stepped
    KitLocalPose* saved = nullptr;        // the animated pose, kept across the pass
};

void ModelBoneConstraintsDestroy(CModel* model);
// Copies the local pose aside for the length of a pass; the copy.
KitLocalPose* ModelBoneConstraintsSavePose(CModel* model);
void ModelBoneConstraintStartFromRest(CModel* model, BoneConstraint* constraint);
void ModelBoneConstraintGive(CModel* model, BoneConstraint* constraint, const BoneConstraintDef& def);
void ModelBoneConstraintDefFromFile(const ModelBoneConstraintV63& record, BoneConstraintDef* def);

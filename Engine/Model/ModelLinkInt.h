#pragma once
// The link component of a model: what it holds of the children linked to
// its bones and of the links still waiting for both models to be ready.

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class CModel;

struct ModelLinkRecord {
    CModel* child;           // referenced
    int32_t childBoneIndex;  // -1: none or not resolved yet
    uint64_t childBone;      // token; 0 places the child's origin
    Matrix43 offset;         // from the parent file's action offsets, fixed at link time
    Matrix43 transform;      // the caller's, identity by default
    uint32_t flags;          // MODEL_LINK_*
};

// The children on one parent bone; exists while it has records.
struct ModelBoneLinkNode {
    int32_t bone = 0;
    TArray<ModelLinkRecord> records{2};
};

struct ModelDeferredLink {
    uint64_t parentBone;
    uint64_t childBone;
    uint32_t flags;
    CModel* child;  // referenced
    Matrix43 transform;
    ModelDeferredLink* next;
};

struct ModelLinkComponent {
    ModelDeferredLink* deferred = nullptr;  // newest first
    TArray<ModelBoneLinkNode*> nodes;       // in the order their first child came
    // On a child linked with MODEL_LINK_RETARGET_POSE: per child bone, the
    // parent bone whose local transform it takes (-1 none).
    TArray<int32_t> retarget;
};

void ModelLinkBuildRetarget(const CModel* parent, const CModel* child, TArray<int32_t>* map);

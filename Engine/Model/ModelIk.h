#pragma once
// The inverse-kinematics component of a model: aim targets and the look
// bones, foot IK, IK chains and terrain orientation, and the IK pass that
// runs them after the world pose is built. Ground contact is not queried
// here: the component publishes probes (CollectIKTargets) that game code
// resolves, and reads their results in later passes.

#include <cmath>
#include <cstdint>

#include "Core/Basics/MathCommon.h"
#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitPose.h"
#include "Engine/Model/Model.h"

class CModel;

constexpr uint32_t IK_FLAG_FROZEN = 1;
constexpr uint32_t IK_FLAG_CHAINS = 2;
// m_lodFlags: the model is too far for foot IK and the look bones.
constexpr uint32_t MODEL_IK_LOD_SKIP = 0x4;
constexpr uint32_t MODEL_IK_MAX_FEET = 4;

// ---- Aim ------------------------------------------------------------------------------

constexpr uint32_t AIM_FLAG_LOOK_RESOLVED = 1;
constexpr uint32_t AIM_FLAG_LOOK_ENABLED = 2;
constexpr uint32_t AIM_FLAG_AIMING = 4;
constexpr uint32_t AIM_FLAG_TARGET_SET = 8;
constexpr uint32_t AIM_TARGET_RESOLVED = 1;
constexpr uint32_t AIM_TARGET_FADING = 2;
constexpr uint32_t AIM_TARGET_DIRECTION_KNOWN = 4;
// The key of the override target.
constexpr uint64_t AIM_OVERRIDE_KEY = ~0ull;

// A stored aim definition (the dictionary owns it; replaced ones stay alive
// until the dictionary is cleared, since targets may still use them).
struct ModelAimIkStored {
    uint64_t forwardFrom, forwardTo, pivot;
    uint32_t flags;
    TArray<uint64_t> chainBones;
    TArray<float> maxAngles;
    TArray<float> weights;
    TArray<uint64_t> extraTokens;
};
const ModelAimIkStored* ModelAimIkDefinitionFind(uint64_t key);

struct ModelAimTarget {
    uint64_t key = 0;
    float weight = 0.0f;
    uint32_t flags = 0;
    uint64_t definitionKey = 0;
    const ModelAimIkStored* definition = nullptr;
    int32_t forwardFrom = -1, forwardTo = -1, pivot = -1;
    TArray<int32_t> chainBones;
    Coord3f direction{0, 0, 0};  // stored aim direction (world)
};

struct ModelAimIkData {
    uint32_t flags = 0;
    Coord3f target{0, 0, 0};
    Coord3f targetOffset{0, 0, 0};
    Coord3f anchor{0, 0, 0};
    float blend = 1.0f;
    TArray<ModelAimTarget*> targets{4};  // sorted by key: low word first, then high word
    ModelAimTarget defaultTarget;
    float lookWeight = 0.0f;
    int32_t lookBones[2] = {-1, -1};
    // The way the model faces in its own space; the aim's limits and fade
    // are measured from it.
    Coord3f forward{0, -1, 0};
};

// ---- Foot IK ----------------------------------------------------------------------------

struct ModelFootIkData {
    using StageFn = void (*)(CModel* model, KitMatrix4* root, float dt);
    uint32_t footCount = 0;
    uint32_t flags = 0;  // 1 enabled, 2 update requested
    int32_t rootBones[2] = {-1, -1};
    int32_t rootBonesResolved = 0;
    int32_t active = 0;
    CModel* model = nullptr;
    Coord3f pelvisOffset{0, 0, 0};
    Coord3f footTargets[MODEL_IK_MAX_FEET] = {};
    Coord3f lastProbePositions[MODEL_IK_MAX_FEET] = {};
    Coord3f groundNormals[MODEL_IK_MAX_FEET] = {};
    Coord3f slopeAxes[MODEL_IK_MAX_FEET] = {};
    float slopeAngles[MODEL_IK_MAX_FEET] = {};
    float lastFootDistances[MODEL_IK_MAX_FEET] = {};
    float lastAnkleHeights[MODEL_IK_MAX_FEET] = {};
    uint32_t contactMask = 0;
    uint32_t deferredAnkleBoneCount = 0;
    uint64_t deferredAnkleTokens[MODEL_IK_MAX_FEET] = {};
    int32_t ankles[MODEL_IK_MAX_FEET] = {-1, -1, -1, -1};
    int32_t knees[MODEL_IK_MAX_FEET] = {-1, -1, -1, -1};
    int32_t hips[MODEL_IK_MAX_FEET] = {-1, -1, -1, -1};
    float legLengths[MODEL_IK_MAX_FEET] = {};
    float restAnkleHeights[MODEL_IK_MAX_FEET] = {};
    float reprobeDistance = 1.0f;
    float lastPelvisDrop = 0.0f;
    int32_t reset = 1;
    float smoothedOffsets[MODEL_IK_MAX_FEET] = {};
    Coord3f kneeAxes[MODEL_IK_MAX_FEET] = {};
    ModelIkProbe probes[MODEL_IK_MAX_FEET] = {};
    Coord3f lastStepPositions[MODEL_IK_MAX_FEET] = {};
    uint32_t nextFoot = 0;
    float kneeLimits[MODEL_IK_MAX_FEET] = {0.5f, 0.5f, 0.5f, 0.5f};
    StageFn stage = nullptr;
};
constexpr uint32_t FOOT_IK_ENABLED = 1;
constexpr uint32_t FOOT_IK_UPDATE_REQUESTED = 2;

// ---- IK chains ----------------------------------------------------------------------------

struct ModelIkChainSetStored {
    TArray<ModelIkChainDefinition> chains;
    TArray<uint64_t> bones;  // every chain's tokens, in chain order
    ModelIkChainSetDefinition view;
};
const ModelIkChainSetStored* ModelIkChainSetDefinitionFind(uint64_t key);

constexpr uint32_t IK_CHAIN_RESOLVED = 1;
struct ModelIkChain {
    const ModelIkChainDefinition* definition = nullptr;
    ModelIkProbe probe{};
    TArray<int32_t> bones;
    Coord3f goal{0, 0, 0};
    Coord3f smoothedTarget{0, 0, 0};
    Coord3f lastPosition{0, 0, 0};
    float length = 0.0f;
    uint32_t flags = 0;
};
struct ModelIkChainSet {
    const ModelIkChainSetStored* definition = nullptr;
    TArray<ModelIkChain> chains;
    float weightRate = 4.0f;
    float targetWeight = 0.0f;
    float weight = 0.0f;
    uint32_t probingChains = 0;
};

// ---- Terrain orient --------------------------------------------------------------------------

struct ModelTerrainClamp {
    Coord3f direction;
    float lower, upper;
};
enum : int32_t { TERRAIN_OFF = 0, TERRAIN_FADING_IN = 1, TERRAIN_ON = 2, TERRAIN_FADING_OUT = 3 };
struct ModelTerrainOrientData {
    Coord3f normal{-0.0f, 0.0f, -1.0f};
    Coord3f up{0, 0, 1};
    float probeUpLength = 19.685f;
    float probeDownLength = 39.37f;
    float blendTime = 1.0f;
    float fadeTime = 1.0f;
    int32_t reset = 1;
    Quaternion rotation{0, 0, 0, 1};
    TArray<ModelTerrainClamp> clamps;
    TArray<Coord3f> points;
    TArray<float> weights;
    TArray<uint64_t> spineBones;
    float fadeDuration = 0.0f, fadeRemaining = 0.0f;
    float counterFadeDuration = 0.0f, counterFadeRemaining = 0.0f;
    int32_t external = 0;
    int32_t state = TERRAIN_OFF;
    ModelIkProbe probe{};
};

// ---- The component ------------------------------------------------------------------------

struct ModelIkComponent {
    uint32_t flags = 0;
    ModelAimIkData* aim = nullptr;
    ModelFootIkData* foot = nullptr;
    ModelTerrainOrientData* terrain = nullptr;
    int32_t chainsEnabled = 0;
    uint64_t chainSetKey = 0;
    ModelIkChainSet* chainSet = nullptr;
    uint32_t probeCount = 0;
};

ModelIkComponent* ModelIkEnsureComponent(CModel* model);
void ModelIkDestroy(CModel* model);
// Looks up the fixed bones of the foot block and the look bones again.
void ModelIkOnSkeleton(CModel* model);
// The IK pass: foot IK, aim, look, chains, then the bone constraints.
void ModelIkUpdate(CModel* model, const KitMatrix4& root, float dt);
// The bone constraints' step of the IK pass (the constraint component).
void ModelIkRunBoneConstraints(CModel* model, const KitMatrix4& root, float dt);
// The debug head scale's swing constraint on the head bone (the constraint
// component): added or removed.
void ModelIkSetHeadConstraint(CModel* model, uint64_t head, bool add);
ModelAimIkData* ModelIkEnsureAim(CModel* model);

// Foot IK may lower the root (the pelvis offset) for the steps after it.
void ModelFootIkUpdate(CModel* model, KitMatrix4* root, float dt);
void ModelIkChainsUpdate(CModel* model, const KitMatrix4& root, float dt);
void ModelIkChainSetRemove(ModelIkComponent* ikc);
void ModelTerrainOrientUpdate(CModel* model, float dt);
void ModelTerrainOrientCounterRotate(CModel* model, float dt);

// Bone overrides, offsets, bone matrices and the debug head scale, in the
// animate pass and the skinning-matrix writer.
void ModelApplyBoneOverrides(CModel* model);
void ModelApplyBoneOffsets(CModel* model);
void ModelApplyWorldBoneOverrides(CModel* model);
void ModelApplyBoneMatrices(CModel* model, KitMatrix4* matrices, uint32_t count);
void ModelUpdateDebugHeadScale(CModel* model);

// ---- Shared vector helpers ---------------------------------------------------------------

// The image of axis k (0 x, 1 y, 2 z) under a kit matrix: column k of its
// rotation in column-vector terms, row k in the kit's row-vector layout.
inline Coord3f IkAxis(const KitMatrix4& m, int k) { return {m.m[k * 4], m.m[k * 4 + 1], m.m[k * 4 + 2]}; }
inline Coord3f IkTranslation(const KitMatrix4& m) { return {m.m[12], m.m[13], m.m[14]}; }
inline float IkLengthSq(const Coord3f& v) { return MathDot(v, v); }
inline float IkLength(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }
// v normalised, or zero when its squared length is below minSq.
inline Coord3f IkNormalized(const Coord3f& v, float minSq = 1e-12f) {
    const float sq = MathDot(v, v);
    if (!(sq >= minSq) || sq == 0.0f)
        return {0, 0, 0};
    return v * (1.0f / std::sqrt(sq));
}
Coord3f IkRotate(const Quaternion& q, const Coord3f& v);
// The rotation turning direction a onto direction b: unit axis and angle
// (angle 0 for degenerate input).
void IkAxisAngleBetween(const Coord3f& a, const Coord3f& b, Coord3f* axis, float* angle);
// The unit rotation of a kit matrix (rows normalised first).
Quaternion IkMatrixRotation(const KitMatrix4& m);
// The parent frame of a bone: its parent's world matrix, or the root.
const KitMatrix4* IkParentMatrix(const CModel* model, int32_t bone, const KitMatrix4* root);
// Turns a bone about its own position by the world rotation q: its local
// orientation is recomputed from its parent's world matrix, and the world
// matrices of the bone and its descendants are rebuilt.
void IkTurnBoneWorld(CModel* model, int32_t bone, const Quaternion& q, const KitMatrix4* root);
void IkRebuildBone(CModel* model, int32_t bone, const KitMatrix4* root);

#pragma once
// Model instances: every 3D object the client shows. A caller creates one
// from a model file with ModelCreateFromFile, holds it by reference count
// and changes it through IModel. The instance loads itself through the model
// file manager: its load stages run once its files are ready (at once for a
// synchronous load), set up the skeleton over the skeletal layer and build
// the render model through the scene port. Everything here runs on the
// client thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/String.h"
#include "Engine/Model/Kit/KitPose.h"
#include "Engine/Model/ModelFile.h"

struct GrModel;    // the render scene's model
class GrScene;     // the render scene
class GrCompute;   // the render scene's compute object: asks its model for a pose
struct ModelAnimPlayDesc;
struct ModelAudioEmitter;  // the audio engine's emitter
struct ModelAudioScript;   // an audio script playing on an emitter
class IModel;
class IModelAnimControl;
class IModelTextDrawer;

// The bone constraints' collision test: the swept point of a constrained
// bone from start to end with the constraint's collision radius; true with a
// corrected end point in out.
using ModelConstraintCollisionFunc = bool (*)(IModel* model, const Coord3f& start, const Coord3f& end, float radius,
                                              Coord3f* out, void* user);

// ---- Bone constraints ----------------------------------------------------------
// Flags of a bone constraint.
constexpr uint32_t BONE_CONSTRAINT_ANGLE = 0x1;
constexpr uint32_t BONE_CONSTRAINT_TWIST = 0x2;
constexpr uint32_t BONE_CONSTRAINT_DISTANCE = 0x4;
constexpr uint32_t BONE_CONSTRAINT_ELLIPSE = 0x8;
constexpr uint32_t BONE_CONSTRAINT_PLANAR = 0x10;
constexpr uint32_t BONE_CONSTRAINT_COLLIDE = 0x20;
constexpr uint32_t BONE_CONSTRAINT_DRIVE_PARENT = 0x40;
constexpr uint32_t BONE_CONSTRAINT_REST_POSITION = 0x80;
constexpr uint32_t BONE_CONSTRAINT_ALL_LODS = 0x100;
// The parameters of a constraint, in their animation channel order (angles in
// radians, speeds per second, distances in model units).
enum BoneConstraintParam : uint32_t {
    BCP_ANIM_BLEND,  // 0 simulated, 1 animated
    BCP_COLLISION_RADIUS,
    BCP_DRAG,
    BCP_ELLIPSE_RATIO,
    BCP_GRAVITY,
    BCP_ELLIPSE_PHASE,
    BCP_WIND,
    BCP_ANGLE_SOFT,
    BCP_ANGLE_HARD,
    BCP_ANGLE_STRENGTH,
    BCP_COMPRESS_SOFT,
    BCP_COMPRESS_HARD,
    BCP_COMPRESS_STRENGTH,
    BCP_STRETCH_SOFT,
    BCP_STRETCH_HARD,
    BCP_STRETCH_STRENGTH,
    BCP_TWIST_SOFT,
    BCP_TWIST_HARD,
    BCP_TWIST_STRENGTH,
    BCP_COUNT
};
// Curves of the soft-to-hard ramp: 0 linear, 2 square root, 3 square, 4
// smooth step; any other type gives 1.
enum BoneConstraintCurve : uint8_t { BCC_COMPRESS, BCC_STRETCH, BCC_ANGLE, BCC_TWIST, BCC_COUNT };
struct BoneConstraintLinkDef {
    float angleA;  // degrees about x, then
    float angleB;  // degrees about z, turning (0, -1, 0)
    float minimum;
    float maximum;
    uint64_t bone;  // token of the linked bone
};
// At most this many links act on one constraint; more are cut.
constexpr uint32_t BONE_CONSTRAINT_LINKS_MAX = 4;
struct BoneConstraintDef {
    uint8_t curves[BCC_COUNT] = {};
    uint32_t flags = 0;
    float params[BCP_COUNT] = {};
    uint64_t bone = 0;  // token
    TArray<BoneConstraintLinkDef> links;
};

// One morph weight of SetMorphWeights.
struct ModelMorphWeight {
    uint64_t key;
    float weight;
    uint32_t word;
};

// Bone scales: per-bone rotation, scale and translation scale that game code
// sets and every animate pass applies to the local pose.
constexpr uint32_t BONE_SCALE_ISOLATE = 1;  // the bone's children do not inherit its scale
constexpr uint32_t BONE_SCALE_MIRROR = 2;   // also the opposite-side bone (token text ending l / r)
constexpr uint32_t BONE_SCALE_ROTATE = 4;
constexpr uint32_t BONE_SCALE_SCALE = 8;
constexpr uint32_t BONE_SCALE_TRANSLATE = 16;
constexpr uint32_t BONE_SCALE_MAX_ISOLATE_COUNT = 64;

#pragma pack(push, 1)
struct BoneScaleDesc {
    uint64_t bone;  // token
    uint32_t flags;
    float rotation[3];  // degrees about x, y, z
    float scale[3];     // 1 = unchanged
    float translationScale[3];
};
#pragma pack(pop)
static_assert(sizeof(BoneScaleDesc) == 48);
// One weighted set: descriptors whose scale and translation scale are offsets
// from 1 (0 = unchanged), and optionally per descriptor the factors of a
// negative and of a positive weight.
struct BoneScaleSet {
    float weight;
    uint32_t count;
    const BoneScaleDesc* descs;
    const float (*factors)[2];
};

// ---- Inverse kinematics -----------------------------------------------------------
// A segment that the model asks game code to cast against the world. The
// model sets IK_PROBE_REQUESTED when it wants a result and clears
// IK_PROBE_RESULT once it has read one; the resolver writes the position and
// unit normal and sets IK_PROBE_RESULT, with IK_PROBE_MISS when nothing was hit.
constexpr uint32_t IK_PROBE_FOOT = 1;
constexpr uint32_t IK_PROBE_REQUESTED = 2;
constexpr uint32_t IK_PROBE_RESULT = 4;
constexpr uint32_t IK_PROBE_MISS = 8;
struct ModelIkProbe {
    Coord3f start;
    Coord3f end;
    Coord3f resultPosition;
    Coord3f resultNormal;
    uint32_t flags;
};
static_assert(sizeof(ModelIkProbe) == 52);
struct ModelFootIkData;

// An aim definition: a chain of bones that turns so that the direction from
// the forward-from to the forward-to bone points at the aim target.
constexpr uint32_t AIM_IK_COUNTS_TOWARDS_AIMING = 4;
struct ModelAimIkDefinition {
    uint64_t forwardFrom = 0;
    uint64_t forwardTo = 0;
    uint64_t pivot = 0;
    uint32_t flags = 0;
    uint32_t chainBoneCount = 0;
    const uint64_t* chainBones = nullptr;
    const float* maxAngles = nullptr;  // radians
    const float* weights = nullptr;
    uint32_t extraCount = 0;
    const uint64_t* extraTokens = nullptr;
};
// Copies the definition; one stored under the same key is replaced.
void AimIkDefinitionAdd(uint64_t key, const ModelAimIkDefinition& definition);
void AimIkDefinitionsClear();

constexpr uint32_t MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED = 0;
constexpr uint32_t MODEL_IK_CHAIN_CCD = 1;
constexpr uint32_t MODEL_IK_TARGET_AIM = 0;
constexpr uint32_t MODEL_IK_TARGET_PROBE = 1;
constexpr uint32_t MODEL_IK_CHAIN_KEEP_END_ORIENTATION = 1;
struct ModelIkChainDefinition {
    uint64_t name = 0;
    Coord3f stiffness{0, 0, 0};  // per axis of the model frame, 0..1
    float hyperExtensionStart = 1.0f;
    float hyperExtensionScale = 1.0f;
    uint32_t chainType = MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED;
    uint32_t targetKind = MODEL_IK_TARGET_AIM;
    uint32_t flags = 0;
    Coord3f direction{0, 0, 0};  // model space
    uint32_t boneCount = 0;
    const uint64_t* bones = nullptr;  // end bone first
};
struct ModelIkChainSetDefinition {
    uint32_t chainCount = 0;
    const ModelIkChainDefinition* chains = nullptr;
};
// Copies the definition; one stored under the same key is replaced. Models
// keep using a replaced definition until their set changes.
void IkChainSetDefinitionAdd(uint64_t key, const ModelIkChainSetDefinition& definition);
void IkChainSetDefinitionsClear();

// Listeners registered with a model; the first operation is told when a run
// of the load stages has finished.
class IModelNotifier {
public:
    virtual void OnModelLoaded(IModel* model) = 0;
    // Links: a child was linked to, or unlinked from, the model or a model
    // linked below it.
    virtual void OnModelLinked(IModel* /*parent*/, IModel* /*child*/) {}
    virtual void OnModelUnlinked(IModel* /*parent*/, IModel* /*child*/) {}
    // The model is being destroyed; told last registered first.
    virtual void OnModelDestroyed(IModel*) {}
    // A play asked to hear that no bank holds its animation.
    virtual void OnAnimationMissing(uint64_t) {}
    // Once per request of a play; deferred while the model has no skeleton.
    virtual void OnAnimationPlayed(uint32_t /*layerId*/, const ModelAnimPlayDesc*, bool /*deferred*/) {}
    // A control's local time passed one of its animation's markers.
    virtual void OnAnimationMarker(IModel*, IModelAnimControl*, uint64_t /*marker*/) {}
    // Foot IK planted a foot: the contact point and the ground's normal.
    virtual void OnFootstep(IModel*, uint32_t /*foot*/, const Coord3f& /*position*/, const Coord3f& /*normal*/) {}

protected:
    ~IModelNotifier() = default;
};

// The operations of the model interface, in their fixed order. Only the
// order is fixed; each one's meaning is documented where it is implemented.
// Operations of components that are not built yet (effect values, some
// debug drawing) answer as a model without that component: nothing happens
// and queries give 0, false, -1 or empty results.
class IModel {
public:
    virtual unsigned Release() = 0;
    virtual unsigned AddRef() = 0;
    virtual unsigned GetRefCount() const = 0;
    virtual ~IModel() = default;
    virtual void RegisterNotifier(IModelNotifier* notifier) = 0;
    virtual void UnregisterNotifier(IModelNotifier* notifier) = 0;
    // Animation: the animate pass, plays, rates and layers (layers are made
    // by their first play, bone mask or weight and blend in ascending id).
    virtual void Animate(bool inJob) = 0;
    virtual bool AnimateIsNeeded(uint64_t token, bool ignoreLights) const = 0;
    virtual void SetAnimationRate(float rate) = 0;
    virtual float GetAnimationRate() const = 0;
    virtual void SetRandomRate(bool random) = 0;
    virtual bool GetRandomRate() const = 0;
    // The level-of-detail fade jumps to its target instead of easing.
    virtual void SetSnapFade(bool snap) = 0;
    virtual bool GetSnapFade() const = 0;
    // Bends a bone after sampling: the blend (kept in [0, 1]) of two
    // rotations about axes given in the bone's rest frame; false when the
    // skeleton has no such bone.
    virtual bool SetBoneOverride(uint64_t bone, const Coord3f& firstAxis, float firstAngle, const Coord3f& secondAxis,
                                 float secondAngle, float blend) = 0;
    virtual bool HasBoneOverride(uint64_t bone) const = 0;
    virtual void RemoveBoneOverride(uint64_t bone) = 0;
    virtual void SetBoneOverrideBlend(uint64_t bone, float blend) = 0;
    // Animation banks after the root file, searched in list order; a bank
    // still loading turns plays it would answer into deferred controls.
    // A bank from a model file image in memory, named "unnamed (N)"; the
    // file manager reads its own copy of the image.
    virtual void AddAnimationBank(const void* image, uint32_t size) = 0;
    virtual void AddAnimationBank(const char16_t* fileName) = 0;
    virtual void RemoveAnimationBank(const char16_t* fileName) = 0;
    virtual void AddDefaultAnimationBanks() = 0;
    virtual void RemoveDefaultAnimationBanks() = 0;
    virtual void PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request) = 0;
    virtual void PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request, uint32_t* controlId) = 0;
    virtual void PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request, IModelAnimControl** control) = 0;
    virtual void PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests) = 0;
    virtual void PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests,
                                uint32_t* controlIds) = 0;
    // out may be null; each entry receives the control made, or null.
    virtual void PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests,
                                IModelAnimControl** out) = 0;
    virtual void FadeOutLayer(uint32_t layerId, float seconds) = 0;
    virtual void FinishLayer(uint32_t layerId, float seconds, float unused) = 0;
    virtual void FadeOutAllLayers(float seconds) = 0;
    virtual void FinishAllLayers(float seconds, float unused) = 0;
    virtual void SetLayerBoneMask(uint32_t layerId, uint32_t count, const uint64_t* maskNames) = 0;
    virtual void ClearLayerTrackMask(uint32_t layerId) = 0;
    virtual float GetLayerWeight(uint32_t layerId) const = 0;
    virtual void SetLayerWeight(uint32_t layerId, float weight) = 0;  // kept within [0, 1]
    virtual bool HasControls() const = 0;
    virtual IModelAnimControl* IsControlAlive(uint32_t controlId) const = 0;
    virtual uint32_t GetControlCount() const = 0;
    // Appends every live control; a layer's controls replace out's content.
    virtual void GetControls(TArray<IModelAnimControl*>* out) const = 0;
    virtual void GetLayerControls(uint32_t layerId, TArray<IModelAnimControl*>* out) const = 0;
    virtual uint32_t GetLayerIds(uint32_t capacity, uint32_t* ids) const = 0;
    virtual bool WasAnimatedThisFrame() const = 0;
    virtual bool HasMirrorSpec() const = 0;
    virtual void SetMirrored(bool mirrored) = 0;
    // Bone constraints.
    virtual void SetConstraintCollision(ModelConstraintCollisionFunc func, void* user) = 0;
    virtual bool HasBoneConstraints() const = 0;
    // Creates, replaces or (remove) removes the constraint of def.bone; a
    // root bone takes none.
    virtual void SetBoneConstraint(const BoneConstraintDef& def, bool remove) = 0;
    virtual void ClearBoneConstraints() = 0;
    virtual void RemoveBoneConstraint(uint64_t bone) = 0;
    virtual void GetBoneConstraintDefinitions(TArray<BoneConstraintDef>* out) const = 0;
    // False when def.bone has no constraint.
    virtual bool UpdateBoneConstraint(const BoneConstraintDef& def) = 0;
    // Morphs, animation files and submodels.
    virtual void SetMorphWeights(uint32_t count, const ModelMorphWeight* weights) = 0;
    virtual void LoadAnimationFiles(uint32_t count, const char16_t* const* fileNames) = 0;
    virtual bool HasAnimationFiles() const = 0;
    virtual void GetSubmodelNameByToken(char16_t* out, uint32_t outChars, uint64_t token) const = 0;
    virtual void GetSubmodelName(uint32_t index, char16_t* out, uint32_t outChars) const = 0;
    virtual bool GetSwapIds(TArray<uint64_t>* swapIds, bool all) = 0;
    virtual bool GetLinkedSwapIds(TArray<uint64_t>* swapIds) = 0;
    // Materials and textures.
    virtual void RemoveMaterialOverride(uint64_t material) = 0;
    virtual void SetTextureOverrideEx(const char16_t* shader, uint64_t material, uint32_t textureCount,
                                      const char16_t* const* textureNames, ModelTexture* const* textures,
                                      uint32_t word0, uint32_t word1, bool propagate) = 0;
    virtual void SetTextureOverride(const char16_t* shader, uint64_t material, bool propagate) = 0;
    virtual void SetTextureOverrideHandle(ModelMaterial* material, uint64_t materialToken, bool propagate) = 0;
    virtual void SetMaterialConstant(uint32_t key, const float value[4], bool declaredOnly) = 0;
    virtual void SetMaterialConstantEx(uint32_t key, const float value[4], uint64_t material, bool all,
                                       bool declaredOnly) = 0;
    virtual void SetSubmodelMaterialConstant(uint32_t key, const float value[4], int32_t submodel,
                                             bool declaredOnly) = 0;
    // A fixed texture transform of a submodel's input (below 4); it wins over
    // the input's animation. By submodel: the submodels whose material token
    // matches; by name: their inputs whose blit id is the slot.
    virtual void SetTextureTransform(uint32_t submodel, uint32_t input, const Matrix43& transform) = 0;
    virtual void SetTextureTransformBySubmodel(uint64_t submodel, uint32_t input, const Matrix43& transform) = 0;
    virtual void SetTextureTransformByName(uint64_t submodel, uint64_t slot, const Matrix43& transform) = 0;
    // The inputs of every submodel whose texture slot is named texture; the
    // number of inputs set.
    virtual uint32_t SetTextureTransformByTexture(uint64_t texture, const Matrix43& transform) = 0;
    // The value a material of the model declares for the constant key (the
    // first submodel's that declares it); false when none does.
    virtual bool GetDeclaredMaterialConstant(uint32_t key, float value[4]) const = 0;
    // Inverse kinematics.
    virtual bool HasIK() const = 0;
    virtual void SetAimIKAllowed(bool allowed) = 0;
    // Per aim target in list order: its definition key and its share of the budget.
    virtual void GetAimIKWeights(TArray<uint64_t>* definitions, TArray<float>* weights) const = 0;
    virtual uint64_t GetDefaultAimIK() const = 0;
    virtual void SetDefaultAimIK(uint64_t aim) = 0;
    virtual void SetAimIKOverride(uint64_t aim) = 0;
    virtual void SetAimIKOverrideWeight(float weight) = 0;
    virtual void SetAimIKBlend(float blend) = 0;
    virtual void SetAimTarget(const Coord3f& anchor, const Coord3f& target) = 0;
    virtual void SetAimTargetPoint(const Coord3f& point) = 0;
    // The direction the model faces in its own space, which aiming limits
    // its turns around (-y unless set; a zero axis keeps the one before).
    virtual void SetAimForward(const Coord3f& axis) = 0;
    // The extra tokens of the heaviest target's definition; zeros without targets.
    virtual void GetStrongestAimTarget(uint32_t* count, const uint64_t** tokens) const = 0;
    virtual float GetIKRootHeight() const = 0;
    virtual void EnableLook(bool enable) = 0;
    virtual bool IsLookEnabled() const = 0;
    virtual void SetLookWeight(float weight) = 0;
    virtual void SetIKFrozen(bool frozen) = 0;
    virtual bool IsIKFrozen() const = 0;
    virtual void SetIKChainsFlag(bool set) = 0;
    virtual bool GetIKChainsFlag() const = 0;
    // Foot IK: the block is made by the first enable; ankles take at most
    // MODEL_IK_MAX_FEET tokens (more are cut and logged); kneeLimits may be null.
    virtual ModelFootIkData* EnableFootIK() = 0;
    virtual void FootIKSetParams(uint32_t count, const uint64_t* ankles, uint32_t unused, float reprobeDistance,
                                 const float* kneeLimits) = 0;
    virtual void FootIKSetKneeAxii(uint32_t count, const uint64_t* axes) = 0;
    virtual void DisableFootIK() = 0;
    virtual bool IsFootIKEnabled() const = 0;
    virtual void SetFootIKActive(int32_t active) = 0;
    // Adds the current chain set's definition to definitions (once) and
    // appends its current weight.
    virtual void GetIKChainSetInfo(TArray<const ModelIkChainSetDefinition*>* definitions,
                                   TArray<float>* weights) const = 0;
    // Appends the probes that ask game code for ground contact; they stay
    // valid until the model's IK setup changes.
    virtual void CollectIKTargets(TArray<ModelIkProbe*>* probes) = 0;
    virtual void SetTerrainOrientExternal(int32_t external) = 0;
    virtual int32_t GetTerrainOrientExternal() const = 0;
    virtual bool EnableTerrainOrient(bool enable) = 0;
    virtual bool IsTerrainOrientActive() const = 0;
    virtual void SetTerrainOrientParams(const Coord3f& up, float upLength, float downLength, float blendTime,
                                        float fadeTime) = 0;
    virtual void SetTerrainOrientSpineBones(uint32_t count, const uint64_t* bones) = 0;
    virtual void SetTerrainOrientPoints(uint32_t count, const Coord3f* points, const float* weights) = 0;
    // Angles in radians: a limits the tilt against the direction, b along it.
    virtual void SetTerrainOrientClamps(uint32_t count, const Coord3f* directions, const float* a,
                                        const float* b) = 0;
    virtual uint32_t GetTerrainOrientClampCount() const = 0;
    virtual void GetTerrainOrientClamps(uint32_t count, Coord3f* directions, float* a, float* b) const = 0;
    // Links.
    // Carries child on parentBone (bone 0 when the parent has no such bone),
    // placing childBone there (the child's origin when 0) through transform
    // (identity when null); MODEL_LINK_* flags. Before both models are ready
    // the link is deferred and made by the parent's next advance.
    virtual void LinkModel(uint64_t parentBone, IModel* child, uint64_t childBone, uint32_t flags,
                           const Matrix43* transform) = 0;
    virtual void UnlinkModel(IModel* child) = 0;
    virtual void UnlinkModel(uint64_t parentBone, IModel* child) = 0;
    virtual void Unlink() = 0;
    // Pins a bone to a world transform (flags: 1 position, 2 rotation; 0
    // removes the override).
    virtual void SetWorldBoneOverride(int32_t bone, const Matrix43& matrix, uint32_t flags) = 0;
    virtual bool RemoveWorldBoneOverride(int32_t bone) = 0;
    virtual bool IsLinked() const = 0;
    virtual void EmptyOperation() = 0;
    // Debug drawing.
    virtual void DebugDrawSkeletonNames(uint32_t color) = 0;
    virtual bool HasBoneName(const char* name) const = 0;
    virtual void DebugDrawCloth(uint32_t flags) = 0;
    virtual void DebugDrawWinds() = 0;
    virtual void DebugDrawLightning() = 0;
    virtual void DebugDrawClouds(GrScene* scene) = 0;
    virtual void DebugDrawSkeleton(uint32_t color) = 0;
    virtual void DebugDrawStreaks() = 0;
    virtual void SetDebugFlags(uint32_t flags) = 0;
    // Bone labels at the bones' screen pixels, one text a pixel; filter
    // (may be null): only texts that contain it. Linked children too.
    virtual void DebugDrawBoneIndexLabels(IModelTextDrawer* drawer, uint32_t color, const char16_t* filter) = 0;
    virtual void DebugDrawBoneLabels(IModelTextDrawer* drawer, uint32_t color, const char16_t* filter) = 0;
    virtual void SetDebugValue(int32_t value) = 0;
    // Files, time and state.
    virtual bool GetClusterData(ModelGeoset** geometry, ModelTexture** textures, uint32_t* textureCount,
                                const uint32_t* valueIds, float (*values)[4], uint32_t valueCount) = 0;
    virtual const char16_t* GetFileName() const = 0;
    virtual const char16_t* GetGeometryFileName() const = 0;
    virtual float GetTime() const = 0;
    virtual uint32_t GetSubmodelCount() const = 0;
    virtual bool IsReady(uint32_t flags) = 0;
    virtual bool IsLoaded() = 0;
    // Bounds, faces and rays (render model's world box and sphere).
    virtual void GetBounds(Coord3f* minimum, Coord3f* maximum) const = 0;
    virtual void GetBoundingCylinder(float center[2], float* radius, float heightRange[2]) const = 0;
    virtual void GetBoundingSphere(Coord3f* center, float* radius) const = 0;
    virtual void GetFaces(const Matrix43& transform, TArray<Coord3f>* faces, bool transformFlag) const = 0;
    virtual void AppendFaces(TArray<Coord3f>* faces) const = 0;
    virtual bool RayTest(const Coord3f& start, const Coord3f& direction, float length, float* distance) const = 0;
    virtual bool RayTestEx(const Coord3f& start, const Coord3f& direction, float length, float* distance,
                           uint32_t* submodel, uint32_t* face) const = 0;
    // Properties (sorted by key).
    virtual bool GetPropertyBool(uint64_t key, bool defaultValue) const = 0;
    virtual float GetPropertyFloat(uint64_t key, float defaultValue) const = 0;
    virtual int32_t GetPropertyInt(uint64_t key, int32_t defaultValue) const = 0;
    virtual uint64_t GetPropertyToken(uint64_t key, uint64_t defaultValue) const = 0;
    virtual uint32_t GetProperties(TArray<uint64_t>* keys) const = 0;
    // Bones: an index is valid with a skeleton and below its bone count;
    // an invalid one gives identity, zero, null or -1 and false.
    virtual void ClearBoneScales() = 0;
    virtual void AddBoneScales(uint32_t count, const BoneScaleDesc* descs, bool remove) = 0;
    virtual void SetBoneScaleSets(uint32_t count, const BoneScaleSet* sets) = 0;
    virtual bool GetZeroPoseBoneLocalMatrix(int32_t bone, Matrix43* out) const = 0;
    virtual bool GetBoneLocalMatrix(int32_t bone, Matrix43* out) const = 0;
    virtual int32_t GetBoneParentIndex(int32_t bone) const = 0;
    virtual bool GetBoneLocalPosition(int32_t bone, Coord3f* out) const = 0;
    // Pointers into the local pose; marks the transform as having both parts.
    virtual bool GetBoneLocalRotationAndPosition(int32_t bone, float** orientation, float** position) = 0;
    virtual bool GetBoneLocalScaleShear(int32_t bone, float** scaleShear, KitTransform** transform) = 0;
    virtual bool GetBoneLocalMatrixUnchecked(int32_t bone, Matrix43* out) const = 0;
    virtual bool GetWorldBoneMatrix(int32_t bone, Matrix43* out) const = 0;
    virtual bool GetWorldBonePosition(int32_t bone, Coord3f* out) const = 0;
    // Overwrites one bone's world matrix; false for an invalid bone.
    virtual bool SetWorldBoneMatrix(int32_t bone, const Matrix43& matrix) = 0;
    virtual int32_t GetBoneIndexByToken(uint64_t token) const = 0;
    virtual bool IsBoneUsedByGeometry(int32_t bone) const = 0;
    virtual uint32_t GetBoneCount() const = 0;
    virtual bool GetWorldBonePositionByToken(uint64_t token, Coord3f* out) const = 0;
    virtual bool IsBoneMasked(int32_t bone) const = 0;
    virtual bool IsBoneMaskedByToken(uint64_t token) const = 0;
    virtual bool GetActionOffsetLocal(uint64_t token, Coord3f* out) const = 0;
    virtual bool GetActionOffsetWorld(uint64_t token, Coord3f* out) const = 0;
    // Render model and scene.
    virtual GrModel* GetRenderModel() const = 0;
    virtual ModelGeoset* GetSubmodelGeometry(uint32_t submodel) const = 0;
    virtual ModelGeoset* GetSubmodelOwnGeometry(uint32_t submodel) const = 0;
    virtual void CollectRenderModels(TArray<GrModel*>* models, bool withChildren) const = 0;
    virtual void DebugVisualiserCall(uint32_t call, void* argument) = 0;
    virtual bool IsRenderModelCurrent() const = 0;
    virtual bool IsSubmodelCurrent(uint32_t submodel) const = 0;
    virtual void SetScene(GrScene* scene, uint32_t flags) = 0;
    virtual void SetSceneWithToken(GrScene* scene, uint64_t token) = 0;
    virtual bool SetSceneWithTokens(GrScene* scene, const TArray<uint64_t>& tokens) = 0;
    // Cloth and effects.
    virtual void SetClothFlag(uint32_t flag) = 0;
    virtual void ClearClothFlag(uint32_t flag) = 0;
    virtual void AddEffectValue(float value) = 0;
    virtual void AddEffectVector(float x, float y, float z) = 0;
    virtual void ClearEffectsStopping() = 0;
    virtual float StopEffects() = 0;
    virtual void SetEffectLightsEnabled(bool enabled) = 0;
    virtual void SetMinimumLod(float lod) = 0;
    virtual void SetEffectWindsEnabled(bool enabled) = 0;
    virtual void LightningSetActionPoints(uint64_t lightning, IModel* target, uint32_t count,
                                          const uint64_t* sourceBones, const uint64_t* destinationBones) = 0;
    virtual void SetStreakAnchors(uint64_t streak, IModel* target, uint32_t count, const uint64_t* bones) = 0;
    // Presentation state.
    virtual float GetAnimationLodFactor() const = 0;
    // Tints are a name and four floats (MODEL_TINT_DEFAULT: none).
    virtual void GetTint(uint64_t* name, float value[4]) const = 0;
    // The level asked for; hasMeshes (may be null): the model has meshes of it.
    virtual uint32_t GetLod(bool* hasMeshes) const = 0;
    virtual void GetLodDistances(float* nearDistance, float* farDistance) const = 0;
    virtual float GetEffectsRemainingTime() const = 0;
    virtual float GetScale() const = 0;
    virtual float GetAlpha() const = 0;
    virtual void GetPermutation(uint64_t* permutation) const = 0;
    virtual uint32_t GetRandomSeed() const = 0;
    virtual void GetTransformRows(float rows[3][4]) const = 0;
    virtual void GetTransform(Matrix43* out) const = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetSuppressed(bool suppressed, bool all) = 0;
    virtual bool IsSuppressed() const = 0;
    virtual void ApplyLodDistances() = 0;
    virtual void UpdateLod(const Coord3f& eye, float sizeFactor) = 0;
    virtual void SetAnimationLodFactor(float factor) = 0;
    virtual void SetColor(uint32_t rgba, bool all) = 0;
    virtual void SetTint(uint64_t name, const float value[4], bool force) = 0;
    virtual bool SetSubmodelTint(uint64_t submodel, uint64_t name, const float value[4], bool all) = 0;
    virtual void SetLightFlags(uint32_t flags) = 0;
    // False while a fade runs (the caller asks again next frame).
    virtual bool SetLod(int32_t level) = 0;
    virtual void SetLodEnabled(bool enabled) = 0;
    virtual void SetLodDistances(float nearDistance, float farDistance) = 0;
    virtual void SetLodFadeEnabled(bool enabled) = 0;
    virtual void SetAlpha(float alpha, int32_t mode, bool all) = 0;
    virtual void SetSubmodelInfoByte(uint32_t value) = 0;
    virtual void SetLayer(uint32_t layer) = 0;
    virtual void SetPermutation(uint64_t permutation, bool finalize, bool quiet) = 0;
    virtual void SetRandomSeed(uint32_t seed) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool UpdateLodFade(float dt) = 0;
    // Rows of a 3 x 4 affine matrix, translation in the fourth column.
    virtual void SetTransform(const float transform[12]) = 0;
    virtual void SetTransformFromStack() = 0;
    virtual void SetInstances(uint32_t count, const Matrix43* transforms, const uint8_t* bytes) = 0;
    virtual bool IsEmpty() = 0;
    virtual void SetHighlight(uint32_t mask, bool all) = 0;
    virtual void ClearHighlight(uint32_t bits, bool all) = 0;
    virtual void AddHighlight(uint32_t bits, bool all) = 0;
    // Blit textures. The answer holds a reference for the caller.
    virtual ModelTexture* GetBlitTexture(uint64_t blitId) const = 0;
    virtual void GetSubmodelFileNames(uint32_t submodel, TArray<TString<char16_t>>* fileNames) const = 0;
    virtual void GetSubmodelFlags(uint32_t submodel, TArray<uint32_t>* flags) const = 0;
    virtual void GetSubmodelTokens(uint32_t submodel, TArray<uint64_t>* tokens) const = 0;
    virtual bool SetBlitTargets(uint32_t count, const uint64_t* ids, ModelTexture* const* targets, bool all) = 0;
    virtual bool ResetBlitTargets(uint32_t count, const uint64_t* ids, bool all) = 0;
    virtual void SetBlitSources(uint32_t count, const uint64_t* ids, ModelTexture* const* sources) = 0;
    virtual void SetBlitPending() = 0;
    virtual void EmptyOperation2(uint32_t, uint32_t) = 0;
    virtual void ClearBlitTextures() = 0;
    // Audio.
    // The emitter and the script come with one reference for the caller.
    virtual ModelAudioEmitter* GetAudioEmitter() = 0;
    virtual bool IsAudioMuted() const = 0;
    virtual ModelAudioScript* GetAudioScript() const = 0;
    virtual void ReleaseAudio() = 0;
    virtual void PlayAudioScript(const char16_t* script) = 0;
    virtual void SetAudioMuted(bool muted) = 0;
    // The audio mode (0 or 1): 1 makes the model's emitter an important one.
    virtual void SetAudioValue(uint32_t value) = 0;
    virtual void RefreshMaterials() = 0;
    virtual void RequestFootIKUpdate() = 0;
    virtual TArray<char16_t>* GetMergeList() = 0;
    virtual bool HasBoneScales() const = 0;
    virtual void SetLoadFinalized(bool finalized) = 0;
    // The load has run to its end: skeleton, default audio and render model in place.
    virtual bool IsLoadFinalized() const = 0;
    virtual bool CollectSwapIds(TArray<uint64_t>* swapIds, bool withSelf, bool all) = 0;
};

// What the model needs of the render scene and the graphics front end.
// Textures and materials are made through the model files' render port;
// this port holds what belongs to render models.

class IModelScenePort {
public:
    // One geoset (or null) and one material per submodel; the render model
    // holds its own references. flags: 1 unless the load is synchronous, plus
    // 2 for models loaded with load flag 0x2.
    virtual GrModel* ModelCreate(uint32_t submodelCount, ModelGeoset* const* geosets, ModelMaterial* const* materials,
                                 uint32_t compositeBoneCount, uint32_t flags) = 0;
    virtual void ModelRelease(GrModel* model) = 0;
    virtual bool ModelIsReady(GrModel* model) = 0;
    virtual KitMatrix4* ModelLockComposite(GrModel* model, uint32_t* count) = 0;
    virtual void ModelUnlockComposite(GrModel* model, bool changed) = 0;
    virtual void ModelSetColor(GrModel* model, uint32_t rgba) = 0;
    virtual void ModelSetLayer(GrModel* model, uint32_t layer) = 0;
    virtual void ModelSetHighlight(GrModel* model, uint32_t mask) = 0;
    // The submodel info byte and the light flags.
    virtual void ModelSetSubmodelInfo(GrModel* model, uint32_t value, uint32_t lightFlags) = 0;
    // kind 2: an archive file id; 3: a hash of the file name.
    virtual void ModelSetDebugToken(GrModel* model, uint32_t token, uint32_t kind) = 0;
    virtual void ModelSetShaderConstant(GrModel* model, uint32_t submodel, uint32_t name, const float value[4]) = 0;
    virtual void ModelClearTextureTransforms(GrModel* model) = 0;
    virtual void ModelSetTextureOffset(GrModel* model, uint32_t submodel, uint32_t input, float u, float v) = 0;
    // Scenes: a null scene takes the render model out of every scene it is in.
    virtual void ModelSetScene(GrModel* model, GrScene* scene, uint32_t flags) = 0;
    virtual void ModelRegisterScene(GrModel* model, GrScene* scene, uint64_t token) = 0;
    virtual void SceneAddRef(GrScene* scene) = 0;
    virtual void SceneRelease(GrScene* scene) = 0;
    // Draws of many copies: one transform (and one byte) a copy; count 0 clears.
    virtual void ModelSetInstances(GrModel* model, uint32_t count, const Matrix43* transforms,
                                   const uint8_t* bytes) = 0;
    // True when the ray hits within length: the distance, submodel and face.
    virtual bool ModelRayTest(GrModel* model, const Coord3f& start, const Coord3f& direction, float length,
                              float* distance, uint32_t* submodel, uint32_t* face) = 0;
    // The device frame value of the render model's latest draw (submodel -1:
    // the largest of its submodels'), and the device's current one.
    virtual uint32_t ModelFrameValue(GrModel* model, int32_t submodel) = 0;
    virtual uint32_t DeviceFrameValue() = 0;
    // The top of the graphics transform stack, rows with the translation last.
    virtual void TransformStackTop(float transform[12]) = 0;
    virtual void ModelSetBounds(GrModel* model, const Coord3f& minimum, const Coord3f& maximum) = 0;
    // False without a world box or sphere yet.
    virtual bool ModelGetWorldBox(GrModel* model, Coord3f* center, Coord3f* extents) = 0;
    virtual bool ModelGetWorldSphere(GrModel* model, Coord3f* center, float* radius) = 0;
    // The compute object: attaching one adds a reference, null detaches.
    virtual void ModelSetCompute(GrModel* model, GrCompute* compute) = 0;
    virtual GrCompute* ModelGetCompute(GrModel* model) = 0;
    // One reference for the caller; the scene calls request(user) when it
    // needs the model's pose.
    virtual GrCompute* ComputeCreate(void (*request)(void* user), void* user, uint32_t priority) = 0;
    virtual void ComputeAddRef(GrCompute* compute) = 0;
    virtual void ComputeRelease(GrCompute* compute) = 0;
    virtual unsigned ComputeRefCount(GrCompute* compute) = 0;
    // The built-in material over one texture; one reference for the caller.
    virtual ModelMaterial* MaterialCreateBuiltin(ModelTexture* texture) = 0;
    virtual bool TextureIsReady(ModelTexture* texture) = 0;
    // The file the texture was made from; empty when none.
    virtual const char16_t* TextureFileName(ModelTexture* texture) = 0;
    // Looks: tints, visibility per submodel, texture transforms, materials.
    // A tint is a name and four floats set under one material-constant key.
    virtual void ModelSetSubmodelTint(GrModel* model, uint32_t submodel, uint64_t name, uint32_t key,
                                      const float value[4]) = 0;
    virtual void ModelSetVisible(GrModel* model, bool visible) = 0;
    virtual void ModelSetSubmodelVisible(GrModel* model, uint32_t submodel, bool visible) = 0;
    // Input below 4; the first two rows of a 3 x 4 texture-coordinate matrix.
    virtual void ModelSetTextureTransform(GrModel* model, uint32_t submodel, uint32_t input,
                                          const float rows[2][4]) = 0;
    // The render model takes its own reference to the material.
    virtual void ModelSetSubmodelMaterial(GrModel* model, uint32_t submodel, ModelMaterial* material) = 0;
    // A capability metric of the graphics device (refreshed first).
    virtual uint32_t DeviceMetric(uint32_t index) = 0;
    // The post-processing mode (0: highlights drawn by tint) and the two
    // highlight colours of the render extras.
    virtual uint32_t PostProcessMode() = 0;
    virtual void HighlightColor(uint32_t index, float rgba[4]) = 0;

protected:
    ~IModelScenePort() = default;
};
// Null: no device; models load without a render model.
void ModelSetScenePort(IModelScenePort* port);
IModelScenePort* ModelScenePort();

// ---- Debug visualisation ------------------------------------------------------------
// Coloured line vertices of the visualisers' two line sets: skeletons and
// vertex frames; bounds.
struct ModelDebugLineVertex {
    Coord3f position;
    uint32_t colour;  // 0xAARRGGBB
};
constexpr uint32_t MODEL_DEBUG_LINES_SKELETONS = 0;
constexpr uint32_t MODEL_DEBUG_LINES_BOUNDS = 1;
constexpr uint32_t MODEL_DEBUG_LINE_SETS = 2;
struct ModelDebugDrawer;  // the graphics device's debug primitive drawer
// Draws texts at screen pixels between Begin and End.
class IModelTextDrawer {
public:
    virtual void Begin(const Matrix43& placement, float scale) = 0;
    virtual void DrawText(float x, float y, uint32_t colour, const char16_t* text) = 0;
    virtual void End() = 0;

protected:
    ~IModelTextDrawer() = default;
};
// What the debug visualisers need of the graphics side: a render model of
// their own over line sets, a primitive drawer for triangles and cylinders,
// the shared text drawer of the bone labels and the screen projection.
class IModelDebugPort {
public:
    // A render model of lineSets submodels, each a dynamic vertex set of
    // format 17 (position and colour) with a line material (flags 6, the
    // second set's also 4096); one reference for the caller.
    virtual GrModel* DebugModelCreate(uint32_t lineSets) = 0;
    virtual void DebugModelRelease(GrModel* model) = 0;
    virtual void DebugModelSetScene(GrModel* model, GrScene* scene) = 0;
    // Fills one line set: vertex pairs and their box (zero when there are none).
    virtual void DebugModelSetLines(GrModel* model, uint32_t set, const ModelDebugLineVertex* vertices,
                                    uint32_t count, const Coord3f& minimum, const Coord3f& maximum) = 0;
    virtual void DebugModelSetBounds(GrModel* model, const Coord3f& minimum, const Coord3f& maximum) = 0;
    virtual ModelDebugDrawer* DrawerCreate() = 0;
    virtual void DrawerRelease(ModelDebugDrawer* drawer) = 0;
    virtual void DrawerSetScene(ModelDebugDrawer* drawer, GrScene* scene) = 0;
    virtual void DrawerSetValue(ModelDebugDrawer* drawer, int32_t value) = 0;
    // A frame of shapes: what Begin to End drew replaces the previous frame.
    virtual void DrawerBegin(ModelDebugDrawer* drawer) = 0;
    virtual void DrawerLine(ModelDebugDrawer* drawer, const Coord3f& a, const Coord3f& b, uint32_t colour) = 0;
    virtual void DrawerTriangle(ModelDebugDrawer* drawer, const Coord3f& a, const Coord3f& b, const Coord3f& c,
                                uint32_t colour) = 0;
    // Upright, from centre.z to centre.z + height.
    virtual void DrawerCylinder(ModelDebugDrawer* drawer, const Coord3f& centre, float radius, float height,
                                uint32_t colour, uint32_t segments) = 0;
    virtual void DrawerEnd(ModelDebugDrawer* drawer) = 0;
    virtual IModelTextDrawer* TextDrawerCreate() = 0;
    virtual void TextDrawerRelease(IModelTextDrawer* drawer) = 0;
    // The pixel of a world position; false when it is off the screen.
    virtual bool ProjectToScreen(const Coord3f& world, float* x, float* y) = 0;

protected:
    ~IModelDebugPort() = default;
};
// Null: visualisers gather their lines and draw nothing.
void ModelSetDebugPort(IModelDebugPort* port);
// Once a frame (the world renderer): the bone labels of every model with
// debug flag 0x400, through the shared text drawer.
void ModelDebugVisDrawLabelled();

// ---- Links ----------------------------------------------------------------------
constexpr uint32_t MODEL_LINK_REMOVE_CHILD_BONE_SCALE = 0x001;
constexpr uint32_t MODEL_LINK_DONT_INHERIT_ROTATION = 0x002;
constexpr uint32_t MODEL_LINK_DONT_INHERIT_SCALE = 0x004;
constexpr uint32_t MODEL_LINK_DONT_INHERIT_TIME = 0x008;
// Both bones must be MODEL_LINK_ROOT_BONE; no DONT_INHERIT flag.
constexpr uint32_t MODEL_LINK_RETARGET_POSE = 0x010;
constexpr uint32_t MODEL_LINK_INHERIT_COLOR = 0x020;
constexpr uint32_t MODEL_LINK_INHERIT_TINT = 0x040;
constexpr uint32_t MODEL_LINK_INHERIT_LOD = 0x080;
constexpr uint32_t MODEL_LINK_INHERIT_MATERIALS = 0x100;
constexpr uint32_t MODEL_LINK_INHERIT_ALPHA = 0x200;
constexpr uint32_t MODEL_LINK_INHERIT_BLIT_TEXTURES = 0x400;
constexpr uint32_t MODEL_LINK_FORWARD_PROPERTIES = 0x800;
constexpr uint32_t MODEL_LINK_REQUIRE_CHILD_READY = 0x1000;
// A child inherits at most this many blit textures.
constexpr uint32_t MODEL_LINK_BLITS_MAX = 8;

// ---- Audio ----------------------------------------------------------------------
// What a model needs of the audio engine: an emitter placed at the model and
// scripts that play on it. The audio engine installs its adapter at start-up.
class IModelAudioTransform {
public:
    // The world position of the model's bone (two token words); false and a
    // zero position when it has none.
    virtual bool GetBonePosition(uint32_t tokenLow, uint32_t tokenHigh, float position[3]) = 0;

protected:
    ~IModelAudioTransform() = default;
};
struct ModelAudioParam {
    uint64_t key;
    float a, b, c;
    bool flag;
};
class IModelAudioPort {
public:
    // One reference for the caller, or null.
    virtual ModelAudioEmitter* EmitterCreate(bool muted, IModelAudioTransform* transform) = 0;
    virtual void EmitterAddRef(ModelAudioEmitter* emitter) = 0;
    virtual void EmitterRelease(ModelAudioEmitter* emitter) = 0;
    virtual void EmitterShutdown(ModelAudioEmitter* emitter) = 0;
    virtual void EmitterSetMuted(ModelAudioEmitter* emitter, bool muted) = 0;
    // The model's audio mode: an important emitter's sounds outrank others.
    virtual void EmitterSetImportant(ModelAudioEmitter* emitter, bool important) = 0;
    virtual void EmitterSetOrientation(ModelAudioEmitter* emitter, const float axis[3]) = 0;
    virtual void EmitterSetPosition(ModelAudioEmitter* emitter, const float position[3]) = 0;
    // flags: bit 0 muted, bit 1 the model's second start option; one
    // reference for the caller, or null.
    virtual ModelAudioScript* ScriptStart(ModelAudioEmitter* emitter, const char16_t* name, uint32_t flags) = 0;
    virtual void ScriptAddRef(ModelAudioScript* script) = 0;
    virtual void ScriptRelease(ModelAudioScript* script) = 0;
    virtual void ScriptStop(ModelAudioScript* script) = 0;
    virtual void ScriptSetScale(ModelAudioScript* script, float scale) = 0;
    virtual void ScriptPlay(ModelAudioScript* script) = 0;
    virtual bool ScriptIsReady(ModelAudioScript* script) = 0;
    virtual void ScriptBeginUpdate(ModelAudioScript* script) = 0;
    virtual void ScriptSetParam(ModelAudioScript* script, uint64_t key, float a, float b, float c) = 0;
    virtual void ScriptEndUpdate(ModelAudioScript* script) = 0;

protected:
    ~IModelAudioPort() = default;
};
// Null: models stay silent.
void ModelSetAudioPort(IModelAudioPort* port);

// Load flags of ModelCreateFromFile.
constexpr uint32_t MODEL_LOAD_DEBUG_TOKEN_PENDING = 0x4;
constexpr uint32_t MODEL_LOAD_IMMEDIATE_IF_READY = 0x1000;
constexpr uint32_t MODEL_LOAD_NO_DEFAULT_ANIMATIONS = 0x2000;
constexpr uint32_t MODEL_LOAD_SYNCHRONOUS = 0x4000;
// The model starts with its own audio mute flag set: an emitter made before
// the load stages run is made muted; the stages clear the flag as they start
// the model's default script.
constexpr uint32_t MODEL_LOAD_AUDIO_MUTED = 0x20000;

struct ModelCreateDesc {
    const char16_t* fileName;
    uint32_t flags = 0;
    uint64_t permutation = 0;
    const float* transform = nullptr;  // 3 x 4 rows, or null for identity
    ModelMemCategorySet categories = ModelMemCategoriesDefault();
    uint8_t memTag = 1;
    int fileOpenArg = 2;
    // Textures that the model's blits draw into, each under a non-zero id;
    // the model holds a reference to each.
    uint32_t blitCount = 0;
    const uint64_t* blitIds = nullptr;
    ModelTexture* const* blitTextures = nullptr;
};
// A model with one reference for the caller; the load runs as the flags say.
IModel* ModelCreateFromFile(const ModelCreateDesc& desc);

// Creation sites: a creator brackets its creation with these so that leaks
// can be traced to it. Only the outermost Begin sets the current location.
void ModelLoadTraceBegin(const char* file, unsigned line);
void ModelLoadTraceEnd();
bool ModelGetLoadTrace(const char** file, unsigned* line);
// Live models created at a site.
unsigned ModelCreationSiteCount(const char* file, unsigned line);

// The per-frame model pass: services the model file manager (flags 1
// blocking, 2 finish waiting models at once; the view passes 8, the loaders 2)
// and advances its keep timers by elapsed seconds; with a positive dt,
// advances the frame number.
void ModelUpdate(uint32_t flags, float elapsed, float dt);
// The graphics front end's once-a-frame wait for the animate jobs and their
// second pass.
void ModelAnimFrameSync();
// The same wait for a draw in the middle of a frame; at once when no
// animate job was queued since the last wait.
void ModelAnimFinishJobs();
// Queues the model's animate pass as a job (a render model asks for it).
void ModelQueueAnimateJob(IModel* model);
// The wind that cloth, clouds and streaks feel; finite components only.
void ModelSetWindForce(const Coord3f& force);
void ModelGetWindForce(Coord3f* force);
void ModelSetHeadLookEnabled(bool enabled);
// Stops every control of every layer at once.
void ModelStopAllAnimations(IModel* model);
// Whether the model must be advanced and animated: links, texture
// animations, controls or waiting controls; checkLink: a linked model is
// its parent's to animate.
bool ModelNeedsAnimate(IModel* model, bool checkLink);

bool ModelGetHeadLookEnabled();
uint32_t ModelFrameNumber();

void ModelStartup();
// Models still alive are reported and fail an assertion.
void ModelShutdown();
bool ModelIsShutDown();
unsigned ModelGetCount();
unsigned ModelGetFinalizedCount();
// The process-wide load flags: joined to every model's creation flags, and
// MODEL_LOAD_SYNCHRONOUS also makes LoadAnimationFiles load at once.
void ModelSetLoadFlags(uint32_t flags);
uint32_t ModelGetLoadFlags();
// Level of detail: disabled, every model shows level 0; the scale multiplies
// every level distance.
bool ModelIsLodEnabled();
void ModelSetLodEnabled(bool enabled);
void ModelSetLodDistanceScale(float scale);
float ModelGetLodDistanceScale();
// Counters of the model module, reset by each model pass with time.
constexpr uint32_t MODEL_STAT_COUNT = 14;
void ModelCountAnimationPass();
uint32_t ModelGetAnimationPassCount();
void ModelAddStat(uint32_t index);  // any thread
uint32_t ModelGetStat(uint32_t index);
// Releases every finished model file that is not one of the (name,
// permutation) pairs.
void ModelFilesRetainOnly(const char16_t* const* names, const uint64_t* permutations, unsigned count);
// The file manager's settings: the word has no meaning here; the float is
// the keep time of unused files in seconds.
void ModelFileManagerConfigure(uint32_t word, float seconds);
// Segments between the bone pairs of a model's skeleton data in world
// space (cloud emitters spawn along them); at most 256, and one
// zero-length segment at the model's position when there is none.
struct ModelBoneSegment {
    Coord3f start;
    Coord3f end;
};
constexpr uint32_t MODEL_BONE_SEGMENTS_MAX = 256;
uint32_t ModelGetBoneSegments(IModel* instance, bool withChildren, TArray<ModelBoneSegment>* out);

// The skeletal layer's allocator: the block's start is kept in the 8 bytes
// before the returned address.
// The model view: the camera every model's billboard bones turn to, and whose
// direction and eye the effect pools read. A stack whose top record is used;
// before any call, direction (1, 0, 0) and eye (0, 0, 0).
void ModelSetModelView(const Coord3f& eyePosition, const Coord3f& direction);
Coord3f ModelGetModelViewDirection();
Coord3f ModelGetModelViewEyePosition();
// Turns to face the camera: about z only (xy) or fully (xyz); rows of 3 x 4.
void ModelGetBillboardMatrices(Matrix43* xy, Matrix43* xyz);
// Debug visualisers: draws those whose render model was computed this frame.
void ModelDebugVisFlushPending();

void* ModelGrannyAllocate(const char* file, unsigned line, size_t alignment, size_t size);
void ModelGrannyFree(void* block);

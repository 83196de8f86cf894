#pragma once
// The model instance record and what its source files share.

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Model/Kit/KitControl.h"
#include "Core/Basics/MathTypes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimDataSource.h"
#include "Engine/Model/ModelTokens.h"
#include "Services/Random/RandomGenerators.h"

// First entry of a model's animation bank chain: the geometry file itself.
struct ModelBankEntry {
    ModelBankEntry* next = nullptr;
    CModelFile* file = nullptr;  // referenced
    TArray<char16_t> name;       // the file name given to the load
};

struct ModelBlitEntry {
    uint64_t id;
    ModelTexture* target;  // referenced
    ModelTexture* source;  // referenced, or null
};

// One render submodel: a mesh at one level of detail, or an effect piece.
constexpr uint32_t MODEL_SUBMODEL_OWN_GEOMETRY = 0x8;
constexpr uint32_t MODEL_SUBMODEL_LOD_MESH = 0x20;
struct ModelSubmodel {
    uint32_t flags = 0;  // 0x1, 0x2, 0x4 from the material; MODEL_SUBMODEL_*
    uint32_t lod = 0;    // 0, 1 or 2
    ModelGeoset* geometry = nullptr;     // referenced, shared by every instance
    ModelGeoset* ownGeometry = nullptr;  // referenced, this instance's copy for morphing
    ModelGeoset* pieceGeometry = nullptr;  // an effect piece's, which its object keeps
    const ModelMeshMorphTargetV66* morphTargets = nullptr;
    uint32_t morphTargetCount = 0;
    uint64_t meshName = 0;
    const ModelMaterialDataV65* material = nullptr;  // the permutation's record
    uint32_t meshIndex = 0;                          // -1 for an effect piece
    // Tints: the base tint is in force when no fade, opacity or highlight
    // is; the applied one is what the render model was last given.
    uint64_t baseTintName = MODEL_TINT_DEFAULT;
    float baseTint[4] = {};
    uint64_t appliedTintName = MODEL_TINT_DEFAULT;
    float appliedTint[4] = {};
};
struct ModelUVAnimInput {
    uint32_t submodel;
    uint32_t textureToken;
    uint8_t slot;
};
struct ModelUVAnim {
    uint32_t startFrame;
    uint32_t submodel;
    const ModelMaterialTexTransformV65* record;
};

struct ModelBoneOffset {
    uint32_t boneAndFlags;  // bone index in bits 0-29; 1 << 30 translation, 1 << 31 rotation
    float translation[3];
    float rotation[4];
};
struct ModelBoneMatrix {
    uint32_t bone;
    float matrix[3][4];
};
struct ModelPropertyEntry {
    uint64_t key;
    const ModelPropertyData* record;
    uint32_t word;
};
struct ModelActionOffset {
    uint64_t action;
    int32_t bone;
    const ModelFixedOffsetData* record;
    float offset[3];
};

// m_flags bits.
constexpr uint64_t MODEL_FLAG_READY = 1ull << 1;
constexpr uint64_t MODEL_FLAG_MERGE_OPTION = 1ull << 5;
constexpr uint64_t MODEL_FLAG_ANIMATION_FILES_SET = 1ull << 10;
constexpr uint64_t MODEL_FLAG_BLIT_PENDING = 1ull << 41;
constexpr uint64_t MODEL_FLAG_NO_DEFAULT_ANIMATIONS = 1ull << 31;
constexpr uint64_t MODEL_FLAG_LOAD_FINALIZED = 1ull << 35;
constexpr uint64_t MODEL_FLAG_SYNCHRONOUS = 1ull << 46;
constexpr uint64_t MODEL_FLAG_TRANSFORM_CHANGED = 1ull << 47;
constexpr uint64_t MODEL_FLAG_POSES_READY = 1ull << 48;
constexpr uint64_t MODEL_FLAG_COMPOSITE_BUILT = 1ull << 25;
constexpr uint64_t MODEL_FLAG_MIRRORED = 1ull << 2;
constexpr uint64_t MODEL_FLAG_ANIMATION_REQUESTED = 1ull << 20;
constexpr uint64_t MODEL_FLAG_NO_REFERENCE_POSE = 1ull << 21;
constexpr uint64_t MODEL_FLAG_LAYER_CHANGED = 1ull << 24;
constexpr uint64_t MODEL_FLAG_SAMPLED_POSE = 1ull << 26;
constexpr uint64_t MODEL_FLAG_ALWAYS_ANIMATE = 1ull << 27;
constexpr uint64_t MODEL_FLAG_POSE_CHANGED = 1ull << 33;
constexpr uint64_t MODEL_FLAG_STATIC_ANSWER = 1ull << 37;
constexpr uint64_t MODEL_FLAG_STATIC_CACHED = 1ull << 38;
constexpr uint64_t MODEL_FLAG_NO_FIRST_ANIMATION = 1ull << 39;
// A material of the permutation takes the model's world position as a
// shader constant, which every animate pass updates.
constexpr uint64_t MODEL_FLAG_POSITION_CONSTANT = 1ull << 29;
constexpr uint32_t MODEL_POSITION_CONSTANT_KEY = 0xCB3AD449u;
constexpr uint64_t MODEL_FLAG_RANDOM_RATE = 1ull << 42;
constexpr uint64_t MODEL_FLAG_SNAP_FADE = 1ull << 43;
constexpr uint64_t MODEL_FLAG_RESET_EFFECTS = 1ull << 44;
constexpr uint64_t MODEL_FLAG_SYNCHRONOUS_PASS = 1ull << 49;
constexpr uint64_t MODEL_FLAG_HAS_COMPUTE = 1ull << 11;
constexpr uint64_t MODEL_FLAG_NO_DEVICE_FLAG = 1ull << 9;
constexpr uint64_t MODEL_FLAG_LOAD_OPTION_10 = 1ull << 14;
constexpr uint64_t MODEL_FLAG_EFFECT_LIGHTS_OFF = 1ull << 15;
constexpr uint64_t MODEL_FLAG_EFFECT_WINDS_OFF = 1ull << 16;
constexpr uint64_t MODEL_FLAG_EFFECTS_STOPPING = 1ull << 23;
constexpr uint64_t MODEL_FLAG_OWN_GEOMETRY = 1ull << 28;
constexpr uint64_t MODEL_FLAG_SUPPRESSED = 1ull << 30;
constexpr uint64_t MODEL_FLAG_HIDDEN = 1ull << 32;
constexpr uint64_t MODEL_FLAG_MORPHS_CHANGED = 1ull << 36;
constexpr uint64_t MODEL_FLAG_QUIET_PERMUTATION = 1ull << 45;
constexpr uint64_t MODEL_FLAG_COMPUTE_PRIORITY = 1ull << 50;
// Inverse kinematics and the debug head scale.
constexpr uint64_t MODEL_FLAG_AIM_IK_ALLOWED = 1ull << 0;
constexpr uint64_t MODEL_FLAG_HEAD_SCALE = 1ull << 6;
// Links, bone constraints, audio and logs.
constexpr uint64_t MODEL_FLAG_AUDIO_MUTED_INHERITED = 1ull << 3;
constexpr uint64_t MODEL_FLAG_AUDIO_MUTED = 1ull << 4;
constexpr uint64_t MODEL_FLAG_DEFERRED_LINK = 1ull << 12;
constexpr uint64_t MODEL_FLAG_NO_DEFAULT_AUDIO = 1ull << 19;
constexpr uint64_t MODEL_FLAG_LINKED = 1ull << 34;
constexpr uint64_t MODEL_FLAG_WAITING_FOR_PARENT = 1ull << 40;
constexpr uint64_t MODEL_FLAG_AUDIO_START_OPTION = 1ull << 52;
// m_lodFlags bits.
constexpr uint32_t MODEL_LOD_FAR_DEFAULT = 0x40;
constexpr uint32_t MODEL_LOD_NEAR_DEFAULT = 0x80;

constexpr float MODEL_LOD_NEAR_INITIAL = 3500.0f;
constexpr float MODEL_LOD_FAR_INITIAL = 7500.0f;
constexpr float MODEL_LOD_DISTANCE_MAX = 100000.0f;

struct BoneScaleRecord {
    int32_t bone = -1;
    uint32_t flags = 0;
    float rotation[4];  // unit quaternion
    float scale[3];
    float translationScale[3];
    TArray<int32_t> isolatedChildren;
};

struct ModelTraceEntry {
    const char* file;
    unsigned line;
};

// Looks: level of detail and its fade, fixed texture transforms and the
// debug visualiser (ModelLod.cpp, ModelTextureAnim.cpp, ModelDebugVis.cpp).
struct ModelTextureTransform {
    uint32_t submodel;
    uint32_t input;
    Matrix43 matrix;
};
struct ModelDebugVis;
struct ModelLooks {
    float lodCurrent = 0.0f;        // level shown now, fractional during a fade
    float lodFadeRemaining = 0.0f;  // seconds
    float lodTarget = 0.0f;
    float lodFrom = 0.0f;
    float lodMinimum = 0.0f;  // for submodels with the minimum-level flag
    TArray<ModelTextureTransform> textureTransforms{4};
    ModelDebugVis* debugVis = nullptr;  // owned
    ModelLooks() = default;
    ModelLooks(const ModelLooks&) = delete;
    ModelLooks& operator=(const ModelLooks&) = delete;
    ~ModelLooks();
};

class CModel;
struct ModelAnimComponent;
struct ModelAnimFilesComponent;
struct ModelIkComponent;
struct ModelLinkComponent;
struct ModelLinkRecord;
struct ModelConstraintComponent;
struct ModelAudioComponent;
class CModelEffectComponent;
// A model's membership in one of the module's lists.
struct ModelListNode {
    TLink<ModelListNode> link;
    CModel* owner;
};
// The file manager's waiting-list entry of a model.
struct ModelWaiter : ModelBankWaiter {
    CModel* owner;
};

class CModel final : public IModel, public IModelAnimDataSource {
public:
    CModel(const ModelMemCategorySet& categories, uint8_t memTag);
    ~CModel() override;

    // The model interface, in its order.
    unsigned Release() override;
    unsigned AddRef() override;
    unsigned GetRefCount() const override;
    void RegisterNotifier(IModelNotifier* notifier) override;
    void UnregisterNotifier(IModelNotifier* notifier) override;
    bool SetBoneOverride(uint64_t bone, const Coord3f& firstAxis, float firstAngle, const Coord3f& secondAxis,
                         float secondAngle, float blend) override;
    bool HasBoneOverride(uint64_t bone) const override;
    void RemoveBoneOverride(uint64_t bone) override;
    void SetBoneOverrideBlend(uint64_t bone, float blend) override;
    void AddDefaultAnimationBanks() override;
    void RemoveDefaultAnimationBanks() override;
    bool WasAnimatedThisFrame() const override;
    void SetConstraintCollision(ModelConstraintCollisionFunc func, void* user) override;
    bool HasBoneConstraints() const override;
    void SetBoneConstraint(const BoneConstraintDef& def, bool remove) override;
    void ClearBoneConstraints() override;
    void RemoveBoneConstraint(uint64_t bone) override;
    void GetBoneConstraintDefinitions(TArray<BoneConstraintDef>* out) const override;
    bool UpdateBoneConstraint(const BoneConstraintDef& def) override;
    void SetMorphWeights(uint32_t count, const ModelMorphWeight* weights) override;
    void LoadAnimationFiles(uint32_t count, const char16_t* const* fileNames) override;
    bool HasAnimationFiles() const override;
    void GetSubmodelNameByToken(char16_t* out, uint32_t outChars, uint64_t token) const override;
    void GetSubmodelName(uint32_t index, char16_t* out, uint32_t outChars) const override;
    bool GetSwapIds(TArray<uint64_t>* swapIds, bool all) override;
    bool GetLinkedSwapIds(TArray<uint64_t>* swapIds) override;
    void RemoveMaterialOverride(uint64_t material) override;
    void SetTextureOverrideEx(const char16_t* shader, uint64_t material, uint32_t textureCount, const char16_t* const* textureNames, ModelTexture* const* textures, uint32_t word0, uint32_t word1, bool propagate) override;
    void SetTextureOverride(const char16_t* shader, uint64_t material, bool propagate) override;
    void SetTextureOverrideHandle(ModelMaterial* material, uint64_t materialToken, bool propagate) override;
    void SetMaterialConstant(uint32_t key, const float value[4], bool declaredOnly) override;
    void SetMaterialConstantEx(uint32_t key, const float value[4], uint64_t material, bool all, bool declaredOnly) override;
    void SetSubmodelMaterialConstant(uint32_t key, const float value[4], int32_t submodel, bool declaredOnly) override;
    void SetTextureTransform(uint32_t submodel, uint32_t input, const Matrix43& transform) override;
    void SetTextureTransformBySubmodel(uint64_t submodel, uint32_t input, const Matrix43& transform) override;
    void SetTextureTransformByName(uint64_t submodel, uint64_t slot, const Matrix43& transform) override;
    uint32_t SetTextureTransformByTexture(uint64_t texture, const Matrix43& transform) override;
    bool GetDeclaredMaterialConstant(uint32_t key, float value[4]) const override;
    bool HasIK() const override;
    void SetAimIKAllowed(bool allowed) override;
    void GetAimIKWeights(TArray<uint64_t>* definitions, TArray<float>* weights) const override;
    uint64_t GetDefaultAimIK() const override;
    void SetDefaultAimIK(uint64_t aim) override;
    void SetAimIKOverride(uint64_t aim) override;
    void SetAimIKOverrideWeight(float weight) override;
    void SetAimIKBlend(float blend) override;
    void SetAimTarget(const Coord3f& anchor, const Coord3f& target) override;
    void SetAimTargetPoint(const Coord3f& point) override;
    void SetAimForward(const Coord3f& axis) override;
    void GetStrongestAimTarget(uint32_t* count, const uint64_t** tokens) const override;
    float GetIKRootHeight() const override;
    void EnableLook(bool enable) override;
    bool IsLookEnabled() const override;
    void SetLookWeight(float weight) override;
    void SetIKFrozen(bool frozen) override;
    bool IsIKFrozen() const override;
    void SetIKChainsFlag(bool set) override;
    bool GetIKChainsFlag() const override;
    ModelFootIkData* EnableFootIK() override;
    void FootIKSetParams(uint32_t count, const uint64_t* ankles, uint32_t unused, float reprobeDistance,
                         const float* kneeLimits) override;
    void FootIKSetKneeAxii(uint32_t count, const uint64_t* axes) override;
    void DisableFootIK() override;
    bool IsFootIKEnabled() const override;
    void SetFootIKActive(int32_t active) override;
    void GetIKChainSetInfo(TArray<const ModelIkChainSetDefinition*>* definitions,
                           TArray<float>* weights) const override;
    void CollectIKTargets(TArray<ModelIkProbe*>* probes) override;
    void SetTerrainOrientExternal(int32_t external) override;
    int32_t GetTerrainOrientExternal() const override;
    bool EnableTerrainOrient(bool enable) override;
    bool IsTerrainOrientActive() const override;
    void SetTerrainOrientParams(const Coord3f& up, float upLength, float downLength, float blendTime,
                                float fadeTime) override;
    void SetTerrainOrientSpineBones(uint32_t count, const uint64_t* bones) override;
    void SetTerrainOrientPoints(uint32_t count, const Coord3f* points, const float* weights) override;
    void SetTerrainOrientClamps(uint32_t count, const Coord3f* directions, const float* a, const float* b) override;
    uint32_t GetTerrainOrientClampCount() const override;
    void GetTerrainOrientClamps(uint32_t count, Coord3f* directions, float* a, float* b) const override;
    void LinkModel(uint64_t parentBone, IModel* child, uint64_t childBone, uint32_t flags,
                   const Matrix43* transform) override;
    void UnlinkModel(IModel* child) override;
    void UnlinkModel(uint64_t parentBone, IModel* child) override;
    void Unlink() override;
    void SetWorldBoneOverride(int32_t bone, const Matrix43& matrix, uint32_t flags) override;
    bool RemoveWorldBoneOverride(int32_t bone) override;
    bool IsLinked() const override;
    void EmptyOperation() override;
    void DebugDrawSkeletonNames(uint32_t color) override;
    bool HasBoneName(const char* name) const override;
    void DebugDrawCloth(uint32_t flags) override;
    void DebugDrawWinds() override;
    void DebugDrawLightning() override;
    void DebugDrawClouds(GrScene* scene) override;
    void DebugDrawSkeleton(uint32_t color) override;
    void DebugDrawStreaks() override;
    void SetDebugFlags(uint32_t flags) override;
    void DebugDrawBoneIndexLabels(IModelTextDrawer* drawer, uint32_t color, const char16_t* filter) override;
    void DebugDrawBoneLabels(IModelTextDrawer* drawer, uint32_t color, const char16_t* filter) override;
    void SetDebugValue(int32_t value) override;
    bool GetClusterData(ModelGeoset** geometry, ModelTexture** textures, uint32_t* textureCount, const uint32_t* valueIds, float (*values)[4], uint32_t valueCount) override;
    const char16_t* GetFileName() const override;
    const char16_t* GetGeometryFileName() const override;
    float GetTime() const override;
    uint32_t GetSubmodelCount() const override;
    bool IsReady(uint32_t flags) override;
    bool IsLoaded() override;
    void GetBounds(Coord3f* minimum, Coord3f* maximum) const override;
    void GetBoundingCylinder(float center[2], float* radius, float heightRange[2]) const override;
    void GetBoundingSphere(Coord3f* center, float* radius) const override;
    void GetFaces(const Matrix43& transform, TArray<Coord3f>* faces, bool transformFlag) const override;
    void AppendFaces(TArray<Coord3f>* faces) const override;
    bool RayTest(const Coord3f& start, const Coord3f& direction, float length, float* distance) const override;
    bool RayTestEx(const Coord3f& start, const Coord3f& direction, float length, float* distance, uint32_t* submodel, uint32_t* face) const override;
    bool GetPropertyBool(uint64_t key, bool defaultValue) const override;
    float GetPropertyFloat(uint64_t key, float defaultValue) const override;
    int32_t GetPropertyInt(uint64_t key, int32_t defaultValue) const override;
    uint64_t GetPropertyToken(uint64_t key, uint64_t defaultValue) const override;
    uint32_t GetProperties(TArray<uint64_t>* keys) const override;
    void ClearBoneScales() override;
    void AddBoneScales(uint32_t count, const BoneScaleDesc* descs, bool remove) override;
    void SetBoneScaleSets(uint32_t count, const BoneScaleSet* sets) override;
    bool GetZeroPoseBoneLocalMatrix(int32_t bone, Matrix43* out) const override;
    bool GetBoneLocalMatrix(int32_t bone, Matrix43* out) const override;
    int32_t GetBoneParentIndex(int32_t bone) const override;
    bool GetBoneLocalPosition(int32_t bone, Coord3f* out) const override;
    bool GetBoneLocalRotationAndPosition(int32_t bone, float** orientation, float** position) override;
    bool GetBoneLocalScaleShear(int32_t bone, float** scaleShear, KitTransform** transform) override;
    bool GetBoneLocalMatrixUnchecked(int32_t bone, Matrix43* out) const override;
    bool GetWorldBoneMatrix(int32_t bone, Matrix43* out) const override;
    bool GetWorldBonePosition(int32_t bone, Coord3f* out) const override;
    bool SetWorldBoneMatrix(int32_t bone, const Matrix43& matrix) override;
    int32_t GetBoneIndexByToken(uint64_t token) const override;
    bool IsBoneUsedByGeometry(int32_t bone) const override;
    uint32_t GetBoneCount() const override;
    bool GetWorldBonePositionByToken(uint64_t token, Coord3f* out) const override;
    bool IsBoneMasked(int32_t bone) const override;
    bool IsBoneMaskedByToken(uint64_t token) const override;
    bool GetActionOffsetLocal(uint64_t token, Coord3f* out) const override;
    bool GetActionOffsetWorld(uint64_t token, Coord3f* out) const override;
    GrModel* GetRenderModel() const override;
    ModelGeoset* GetSubmodelGeometry(uint32_t submodel) const override;
    ModelGeoset* GetSubmodelOwnGeometry(uint32_t submodel) const override;
    void CollectRenderModels(TArray<GrModel*>* models, bool withChildren) const override;
    void DebugVisualiserCall(uint32_t call, void* argument) override;
    bool IsRenderModelCurrent() const override;
    bool IsSubmodelCurrent(uint32_t submodel) const override;
    void SetScene(GrScene* scene, uint32_t flags) override;
    void SetSceneWithToken(GrScene* scene, uint64_t token) override;
    bool SetSceneWithTokens(GrScene* scene, const TArray<uint64_t>& tokens) override;
    void SetClothFlag(uint32_t flag) override;
    void ClearClothFlag(uint32_t flag) override;
    void AddEffectValue(float value) override;
    void AddEffectVector(float x, float y, float z) override;
    void ClearEffectsStopping() override;
    float StopEffects() override;
    void SetEffectLightsEnabled(bool enabled) override;
    void SetMinimumLod(float lod) override;
    void SetEffectWindsEnabled(bool enabled) override;
    void LightningSetActionPoints(uint64_t lightning, IModel* target, uint32_t count, const uint64_t* sourceBones, const uint64_t* destinationBones) override;
    void SetStreakAnchors(uint64_t streak, IModel* target, uint32_t count, const uint64_t* bones) override;
    float GetAnimationLodFactor() const override;
    void GetTint(uint64_t* name, float value[4]) const override;
    uint32_t GetLod(bool* hasMeshes) const override;
    void GetLodDistances(float* nearDistance, float* farDistance) const override;
    float GetEffectsRemainingTime() const override;
    float GetScale() const override;
    float GetAlpha() const override;
    void GetPermutation(uint64_t* permutation) const override;
    uint32_t GetRandomSeed() const override;
    void GetTransformRows(float rows[3][4]) const override;
    void GetTransform(Matrix43* out) const override;
    bool IsVisible() const override;
    void SetSuppressed(bool suppressed, bool all) override;
    bool IsSuppressed() const override;
    void ApplyLodDistances() override;
    void UpdateLod(const Coord3f& eye, float sizeFactor) override;
    void SetAnimationLodFactor(float factor) override;
    void SetColor(uint32_t rgba, bool all) override;
    void SetTint(uint64_t name, const float value[4], bool force) override;
    bool SetSubmodelTint(uint64_t submodel, uint64_t name, const float value[4], bool all) override;
    void SetLightFlags(uint32_t flags) override;
    bool SetLod(int32_t level) override;
    void SetLodEnabled(bool enabled) override;
    void SetLodDistances(float nearDistance, float farDistance) override;
    void SetLodFadeEnabled(bool enabled) override;
    void SetAlpha(float alpha, int32_t mode, bool all) override;
    void SetSubmodelInfoByte(uint32_t value) override;
    void SetLayer(uint32_t layer) override;
    void SetPermutation(uint64_t permutation, bool finalize, bool quiet) override;
    void SetRandomSeed(uint32_t seed) override;
    void SetVisible(bool visible) override;
    bool UpdateLodFade(float dt) override;
    void SetTransform(const float transform[12]) override;
    void SetTransformFromStack() override;
    void SetInstances(uint32_t count, const Matrix43* transforms, const uint8_t* bytes) override;
    bool IsEmpty() override;
    void SetHighlight(uint32_t mask, bool all) override;
    void ClearHighlight(uint32_t bits, bool all) override;
    void AddHighlight(uint32_t bits, bool all) override;
    ModelTexture* GetBlitTexture(uint64_t blitId) const override;
    void GetSubmodelFileNames(uint32_t submodel, TArray<TString<char16_t>>* fileNames) const override;
    void GetSubmodelFlags(uint32_t submodel, TArray<uint32_t>* flags) const override;
    void GetSubmodelTokens(uint32_t submodel, TArray<uint64_t>* tokens) const override;
    bool SetBlitTargets(uint32_t count, const uint64_t* ids, ModelTexture* const* targets, bool all) override;
    bool ResetBlitTargets(uint32_t count, const uint64_t* ids, bool all) override;
    void SetBlitSources(uint32_t count, const uint64_t* ids, ModelTexture* const* sources) override;
    void SetBlitPending() override;
    void EmptyOperation2(uint32_t, uint32_t) override;
    void ClearBlitTextures() override;
    ModelAudioEmitter* GetAudioEmitter() override;
    bool IsAudioMuted() const override;
    ModelAudioScript* GetAudioScript() const override;
    void ReleaseAudio() override;
    void PlayAudioScript(const char16_t* script) override;
    void SetAudioMuted(bool muted) override;
    void SetAudioValue(uint32_t value) override;
    void RefreshMaterials() override;
    void RequestFootIKUpdate() override;
    TArray<char16_t>* GetMergeList() override;
    bool HasBoneScales() const override;
    void SetLoadFinalized(bool finalized) override;
    // Looks (ModelTint.cpp, ModelLod.cpp, ModelTextureAnim.cpp,
    // ModelBillboarding.cpp, ModelDebugVis.cpp).
    // Puts a tint into the render model for one submodel; the default tint
    // name restores the submodel's base tint.
    void ApplySubmodelTint(uint32_t submodel, uint64_t name, const float value[4]);
    // Calls call(child, user) for the linked children that a setter forwards
    // to: with all, every child, else those linked with forwarding; every
    // one must also hold linkFlags. Reverse visits each bone's links last first.
    void ForwardToChildren(uint32_t linkFlags, bool all, bool reverse, void (*call)(IModel* child, void* user),
                           void* user);
    // Sets every animated and fixed texture transform for m_time.
    void TickUvAnimation();
    // Notes whether the skeleton has billboard bones (the load, once the
    // skeleton exists); ApplyBillboards turns them in the world pose.
    void TempPrecomputeBillboardFlag();
    void ApplyBillboards();
    // Animation (ModelAnimation.cpp, ModelAnimate.cpp).
    void Animate(bool inJob) override;
    bool AnimateIsNeeded(uint64_t token, bool ignoreLights) const override;
    void SetAnimationRate(float rate) override;
    float GetAnimationRate() const override;
    void SetRandomRate(bool random) override;
    bool GetRandomRate() const override { return (m_flags & MODEL_FLAG_RANDOM_RATE) != 0; }
    void SetSnapFade(bool snap) override;
    bool GetSnapFade() const override { return (m_flags & MODEL_FLAG_SNAP_FADE) != 0; }
    void AddAnimationBank(const void* image, uint32_t size) override;
    void AddAnimationBank(const char16_t* fileName) override;
    void AddBank(const char16_t* name, const void* image, uint32_t size);
    void RemoveAnimationBank(const char16_t* fileName) override;
    void PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request) override;
    void PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request, uint32_t* controlId) override;
    void PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request, IModelAnimControl** control) override;
    void PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests) override;
    void PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests,
                        uint32_t* controlIds) override;
    void PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests,
                        IModelAnimControl** out) override;
    void FadeOutLayer(uint32_t layerId, float seconds) override;
    void FinishLayer(uint32_t layerId, float seconds, float unused) override;
    void FadeOutAllLayers(float seconds) override;
    void FinishAllLayers(float seconds, float unused) override;
    void SetLayerBoneMask(uint32_t layerId, uint32_t count, const uint64_t* maskNames) override;
    void ClearLayerTrackMask(uint32_t layerId) override;
    float GetLayerWeight(uint32_t layerId) const override;
    void SetLayerWeight(uint32_t layerId, float weight) override;
    bool HasControls() const override;
    IModelAnimControl* IsControlAlive(uint32_t controlId) const override;
    uint32_t GetControlCount() const override;
    void GetControls(TArray<IModelAnimControl*>* out) const override;
    void GetLayerControls(uint32_t layerId, TArray<IModelAnimControl*>* out) const override;
    uint32_t GetLayerIds(uint32_t capacity, uint32_t* ids) const override;
    bool HasMirrorSpec() const override { return m_mirrorSpec != nullptr; }
    void SetMirrored(bool mirrored) override;
    // The animation data source (ModelAnimDataSource.cpp).
    const int32_t* GetVisTrackBones(uint64_t key, uint32_t trackCount, const ModelVisTrackDataV33* tracks) override;
    int32_t GetUVAnim(uint64_t submodelKey, uint32_t* uvAnim, uint32_t* textureInput) override;
    int32_t GetNextUVAnim(uint64_t submodelKey, uint32_t after, uint32_t* uvAnim, uint32_t* textureInput) override;
    bool HasStreaks() const override;
    int32_t GetStreak(uint64_t key) override { return GetNextStreak(~0u, key); }
    int32_t GetNextStreak(uint32_t after, uint64_t key) override;
    int32_t GetStreakAnchor(uint32_t streak, uint64_t key) override { return GetNextStreakAnchor(streak, ~0u, key); }
    int32_t GetNextStreakAnchor(uint32_t streak, uint32_t after, uint64_t key) override;
    bool HasClouds() const override;
    void GetCloudAndEmitter(uint64_t key, int32_t* cloud, int32_t* emitter) override;
    bool HasLightning() const override;
    void GetLightningAndBolt(uint64_t key, int32_t* lightning, int32_t* bolt) override;
    bool FindBankAnimation(CModelFile* file, uint64_t key, uint64_t requestedKey, ModelAnimEntry* result,
                           bool resolveAlternative) override;
    void NewControlId(uint32_t* id) override;
    bool FindAnimations(uint32_t count, const uint64_t* keys, uint64_t* resolved, int32_t* indices, CModelFile** banks,
                        uint32_t flags) override;
    bool CollectSwapIds(TArray<uint64_t>* swapIds, bool withSelf, bool all) override;

    bool IsLoadFinalized() const override { return (m_flags & MODEL_FLAG_LOAD_FINALIZED) != 0; }

    // Load (ModelLoad.cpp).
    void LoadStart(const ModelCreateDesc& desc, uint32_t flags);
    void LoadStages(bool sync);
    bool FilesReady() const;
    bool BlitTexturesReady() const;
    // False while a merge was only started.
    bool MergeAnimationFiles(bool sync);
    void StayQueued();
    void LoadNow();
    // Bones (ModelBones.cpp).
    bool ValidBone(int32_t bone) const { return m_skeleton && bone >= 0 && uint32_t(bone) < m_skeleton->BoneCount(); }
    // Applies the bone scales of the mask's parts (4, 8, 16) to the local
    // pose; true when the record's scale was left for a later pass.
    bool ApplyBoneScales(uint32_t mask);
    const ModelActionOffset* FindActionOffset(uint64_t token) const;
    ModelActionOffset* FindOrAddActionOffset(uint64_t token);
    // Skeleton and file data (ModelSkeleton.cpp).
    void ApplyFileLodDistances();
    void SetupSkeleton();
    // Issues a play request for each non-zero token; the number issued.
    uint32_t PlayDefaultAnimations(uint32_t count, const uint64_t* tokens);
    // The reserved animation on layer 0 when nothing was asked to play;
    // MODEL_FLAG_NO_FIRST_ANIMATION when no file holds it.
    void PlayFirstAnimation();
    // Gives the world position to every submodel whose material takes it.
    void UpdatePositionConstant();
    void CollectProperties();
    void ApplyPropertyBlock(const ModelFileProperties* block);
    void ReadBoneOffsets();
    void BindSkeleton();
    void TransformToKit(KitMatrix4* out) const;
    // Submodels and render model (ModelRender.cpp).
    bool BuildRenderModel();
    void ReleaseSubmodels();
    // The graphics flags a material of the record is made with.
    uint32_t GrMaterialFlagsOf(const ModelMaterialDataV65& record) const;
    ModelMaterial* CreateMaterial(const ModelMaterialDataV65& record, uint32_t overrideCount,
                                  ModelTexture* const* overrides, uint32_t* submodelFlags);
    void StartTextureAnimations();
    // The permutation's materials: count and array indexed by material index.
    void SelectPermutation(uint32_t* count, ModelMaterialDataV65* const** materials) override;
    // Render compute of the link tree (ModelCompute.cpp).
    CModel* LinkRoot();
    void RefreshCompute(bool request);
    void StripCompute(bool request);
    // Accessors shared by several operations (ModelAccessors.cpp).
    void MarkForUpdate();
    // "Model '<name>': " and the text: the root file's archive id when its
    // name holds one, else the name.
    template <class... A>
    void Log(int severity, const char* format, const A&... args) const {
        char text[LOG_MAX_CHARS];
        StrPrintf(text, LOG_MAX_CHARS, format, args...);
        LogLine(severity, text);
    }
    void LogLine(int severity, const char* text) const;
    const ModelPropertyEntry* FindProperty(uint64_t key) const;
    // Instance operations outside the interface.
    void GetChildBones(int32_t bone, TArray<int32_t>* children) const;
    const ModelSkeletonDataV63* GetRootSkeletonData() const;
    float GetFrameTime() const;
    bool HasSkeletonForBanks() const;

    // Links (ModelLinking.cpp).
    ModelLinkComponent* GetLinkComponent();
    void SetLinkTransform(const Matrix43& transform);
    void ResolveDeferredLinks();
    void ApplyLinkTransform(ModelLinkRecord& record, const Matrix43& parentBoneWorld);
    void UpdateLinkTransforms();
    void SetWaitingForParent(bool on);
    void UnlinkAllChildren();
    void DestroyLinkComponent();
    bool HasRetargetMap() const;
    bool ApplyRetargetedPose(KitLocalPose* pose);
    // Advances every linked child by dt or by the scaled step, as its link says.
    void AdvanceLinkedChildren(float dt, float scaledStep);
    // Animates every linked child after this model's pass; in a job, the
    // children's lightning and streaks wait for the frame's second pass.
    void AnimateLinkedChildren(bool inJob);
    bool HasLinkedChildren() const;
    // The children linked to this model, in link order (every one when all is
    // set, else only those linked with MODEL_LINK_FORWARD_PROPERTIES).
    void GetLinkedChildren(bool all, TArray<CModel*>* out) const;
    // The load finished: children stop waiting for this parent.
    void OnLinkParentLoaded();
    // Whether every child linked or deferred with MODEL_LINK_REQUIRE_CHILD_READY is ready.
    bool LinkRequiredChildrenReady() const;
    // Bone constraints (ModelBoneConstraints.cpp).
    void CreateBoneConstraints();
    void BoneConstraintApplyAll(const KitMatrix4& root, float dt);
    // Audio (ModelAudio.cpp).
    void UpdateAudioTransform();
    void SetAudioParameters(uint32_t count, const ModelAudioParam* params);
    // Whether a script plays on the model's emitter: the animation advance
    // then hands it the controls' time windows.
    bool HasAudioScript() const;
    void SetAudioInherited(bool muted);
    void PlayDefaultAudio();
    // Logs (ModelLog.cpp).
    void LogAnimations() const;
    void LogTransform() const;

    ModelLinkComponent* m_linkc = nullptr;
    ModelConstraintComponent* m_constraintc = nullptr;
    ModelAudioComponent* m_audioc = nullptr;
    ModelWaiter m_waiter;  // the file manager's list of models waiting for their files
    ModelListNode m_animateNode;  // the per-frame animate list
    ModelListNode m_updateNode;   // the per-frame update list
    unsigned m_refCount = 0;
    uint64_t m_flags = MODEL_FLAG_TRANSFORM_CHANGED;
    TArray<IModelNotifier*> m_notifiers{64};
    int m_fileOpenArg = 2;
    float m_transform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    uint32_t m_transformFlags = 0;
    float m_lodNear = MODEL_LOD_NEAR_INITIAL;
    float m_lodFar = MODEL_LOD_FAR_INITIAL;
    float m_lodNearUser = 0.0f;
    float m_lodFarUser = 0.0f;
    uint32_t m_lodFlags = 0x1C0;
    float m_alpha = 1.0f;
    int32_t m_alphaMode = 0;
    uint64_t m_permutation = 0;
    CModel* m_parent = nullptr;  // the model this one is linked to
    uint32_t m_layer = 0;
    uint32_t m_color = 0xFFFFFFFFu;
    uint32_t m_highlight = 0;
    uint32_t m_submodelInfoFlags = 0;  // bits 0-7 the info byte, 8-15 the light flags
    CRandom m_random;
    GrScene* m_scene = nullptr;
    uint32_t m_sceneFlags = 0;
    TArray<uint64_t> m_pendingSceneTokens{32};
    float m_time = 0.0f;
    float m_frameTime = 0.0f;
    float m_animationLodFactor = 0.0f;
    uint32_t m_lastAnimatedFrame = 0xFFFFFFFFu;
    ModelConstraintCollisionFunc m_constraintCollision = nullptr;
    void* m_constraintCollisionUser = nullptr;
    TArray<ModelMorphWeight> m_morphWeights{16};
    TArray<Matrix43> m_instanceTransforms{5};
    TArray<uint8_t> m_instanceBytes{64};
    TArray<char16_t> m_mergeList{21};
    ModelBankEntry* m_animationBanks = nullptr;
    GrModel* m_model = nullptr;
    const ModelSkeletonDataV63* m_skeletonSet = nullptr;
    const CKitSkeleton* m_skeleton = nullptr;
    CKitSkeleton m_skeletonView{nullptr};
    KitLocalPose* m_localPose = nullptr;
    KitWorldPose* m_worldPose = nullptr;
    const uint8_t* m_mirrorSpec = nullptr;
    uint32_t m_mirrorSpecSize = 0;
    CModelFile* m_geomFile = nullptr;
    // Merged from m_animationFiles onto the root file's skeleton; becomes the
    // geometry file at the next run of the stages.
    CModelFile* m_mergedAnimationFile = nullptr;
    TArray<CModelFile*> m_animationFiles{64};  // referenced
    uint32_t m_submodelCount = 0;
    uint32_t m_effectSubmodelCount = 0;
    TArray<ModelSubmodel> m_submodelData{2};
    TArray<int32_t> m_submodelGroups{64};
    TArray<ModelUVAnimInput> m_submodelToUVAnim{21};
    TArray<ModelUVAnim> m_uvAnims{21};
    TArray<ModelBlitEntry> m_blitTextures{16};
    TArray<ModelBoneOffset> m_boneOffsets{8};
    TArray<ModelBoneMatrix> m_boneMatrices{4};
    TArray<uint8_t> m_boneMask{64};  // one byte a bone: 1 shown
    TArray<ModelActionOffset> m_actionOffsets{8};  // sorted by token
    TArray<BoneScaleRecord> m_boneScales{3};
    TArray<BoneScaleDesc> m_pendingBoneScales{5};
    bool m_isolateOverflowLogged = false;
    TArray<ModelPropertyEntry> m_properties{16};
    uint8_t m_memTag;
    ModelMemCategorySet m_memCategories;
    const char* m_createFile = "Unknown";
    unsigned m_createLine = 0;
    TArray<ModelTraceEntry> m_loadTrace{32};
    // The root file's archive id, or a hash of its name; never a pointer
    // (it must fit 32 bits).
    uint32_t m_debugToken = 0;
    // Animation: the component made by the first play, the clock new
    // controls start on, the time the next animate pass covers.
    ModelAnimComponent* m_animc = nullptr;
    // Inverse kinematics (ModelIk*.cpp, ModelFootIk.cpp, ModelTerrainOrient.cpp):
    // the component made by the first IK operation that needs it.
    ModelIkComponent* m_ikc = nullptr;
    void FootIKSetAnkleTokens(uint32_t count, const uint64_t* tokens);
    void SetIKChainSet(uint64_t key);
    void SetIKChainsEnabled(bool enabled);
    void AddAimTarget(uint64_t key, uint64_t definition);
    void RemoveAimTarget(uint64_t key, bool fade);
    double m_animClock = 0.0;
    float m_timeSinceAnimate = 0.0f;
    float m_animationError = 0.0f;
    bool m_hasSecondPassEffects = false;  // lightning or streaks: updated after all animate jobs
    struct VisTrackMap {
        uint64_t key;
        uint32_t trackCount;
        const ModelVisTrackDataV33* tracks;
        TArray<int32_t> bones;
    };
    TArray<VisTrackMap*> m_visTrackMaps;
    TArray<ModelBankEntry*> m_pendingBanks;  // added banks whose files still load
    uint32_t m_debugTokenKind = 0;
    // Animation files, animation directories and animation properties
    // (ModelAnimFiles.cpp, ModelAnimProps.cpp).
    ModelAnimFilesComponent* m_animFiles = nullptr;
    ModelLooks m_looks;
    // Effects: lights, winds, material overrides and constants, lightning
    // and streak targets, morph weights (ModelEffect.cpp); made on first need.
    CModelEffectComponent* m_effectc = nullptr;
};

CModel* ModelFromWaiter(ModelBankWaiter* waiter);
// The live models (creation order).
const TArray<CModel*>& ModelLiveList();
// The next value of the module's generator, which seeds every new model.
uint32_t ModelNextSeed();
// What the animate pass gives the model pass: the request that queues a
// model's animation when the scene asks for its pose, and the per-frame
// advance of a model of the animate list. Unset, a request is dropped and
// an advance does nothing.
struct ModelAnimationHandlers {
    void (*request)(CModel* model) = nullptr;
    void (*advance)(CModel* model, float dt, uint32_t flags) = nullptr;
    // Queues a model whose pose must follow a new transform at once.
    void (*synchronous)(CModel* model) = nullptr;
    // Runs the queued synchronous animates (the model pass's update step).
    void (*runSynchronous)() = nullptr;
};
void ModelSetAnimationHandlers(const ModelAnimationHandlers& handlers);
void ModelRequestAnimation(CModel* model);
void ModelQueueSynchronousAnimate(CModel* model);
// The device frame value that the model pass kept from its previous run.
uint32_t ModelPreviousDeviceFrame();

// m_transformFlags: whether the rotation part scales, and uniformly.
constexpr uint32_t MODEL_TRANSFORM_SCALED = 0x1;
constexpr uint32_t MODEL_TRANSFORM_UNIFORM = 0x2;
uint32_t ModelTransformFlags(const float transform[12]);
// The per-frame animate list, guarded by its own lock.
void ModelAddToAnimateList(CModel* model);
void ModelRemoveFromAnimateList(CModel* model);
bool ModelIsOnAnimateList(const CModel* model);
// Raised when a compute object is attached, lowered when one is removed;
// reset by each model pass.
int ModelComputeCount();
void ModelComputeCountAdd(int delta);
// The per-frame update list.
bool ModelIsMarkedForUpdate(const CModel* model);
// Logs the leak report of the models still alive; the number of creation
// sites with leaks.
unsigned ModelLogLeaks();
// The advance stage of one model: its animation clock and layers move by dt
// (scaled by its rate); force counts as a change.
void ModelAnimAdvance(CModel* model, float dt, bool force);
// The animate pass: samples the layers into the local pose and builds the
// world pose.
void ModelAnimate(CModel* model, bool inJob);
// The animate pass's handlers for the model pass (ModelStartup installs them).
void ModelAnimInstallHandlers();
// Puts an unlinked model on the animate list unless it is there.
void ModelAnimEnsureOnList(CModel* model);
void ModelAnimShutdown();
struct ModelAnimJobStats {
    uint32_t animateJobs = 0;
    uint32_t secondPassJobs = 0;
    uint32_t secondPassModels = 0;
    uint32_t largestBatch = 0;
};
ModelAnimJobStats ModelAnimGetJobStats();
void ModelAnimResetJobStats();
void ModelAnimDestroy(CModel* model);
// Applies the property blocks of added banks whose files became ready.
void ModelAnimApplyReadyBanks(CModel* model);
// The animation error that sampling allows, from the model's two
// level-of-detail thresholds a, b and its current measure d.
void ModelAnimSetLodError(CModel* model, float a, float b, float d, float factor);
// Models whose pose is needed at once: animated by the next model pass
// before the per-frame updates.
void ModelAnimQueueSynchronous(CModel* model);
void ModelRunSynchronousAnimates();
void ModelAnimForgetSynchronous(CModel* model);

// Looks (ModelLod.cpp, ModelTextureAnim.cpp, ModelBillboarding.cpp).
// Whether highlights are drawn as tints this frame (the post-processing mode
// that the model pass read was 0).
bool ModelHighlightByTint();
// Back to the default view (module start-up).
void ModelResetModelView();
// Debug visualisers (ModelDebugVis.cpp). Flags as SetDebugFlags takes them:
// non-zero makes the model's visualiser when it has none and updates it
// once; 0 destroys it.
void ModelDebugVisApplyFlags(CModel* model, uint32_t flags);
ModelDebugVis* ModelDebugVisCreate(CModel* model);
void ModelDebugVisDestroy(ModelDebugVis* vis);  // null does nothing
void ModelDebugVisUpdate(ModelDebugVis* vis);
void ModelDebugVisSetValue(ModelDebugVis* vis, int32_t value);
// The model's scene changed: the visualiser's drawings follow it.
void ModelDebugVisSetScene(ModelDebugVis* vis, GrScene* scene);
// The world pose the animate pass writes for one animation layer; null past
// the layer count.
KitWorldPose* ModelDebugVisGetLayerPose(ModelDebugVis* vis, uint32_t index);
// The visualiser's model was computed: it is updated at the frame sync.
void ModelDebugVisMarkComputed(ModelDebugVis* vis);
uint32_t ModelDebugVisPendingCount();
bool ModelDebugVisIsLabelled(const CModel* model);
// The lines of the latest update, by set.
const TArray<ModelDebugLineVertex>& ModelDebugVisLines(uint32_t set);
// One texture animation record at time t (seconds): the rows of its texture
// transform and, for a blended flipbook, the blend constant (du, dv, weight,
// -1); true when the blend constant is to be set.
bool ModelUvAnimEvaluate(const ModelMaterialTexTransformV65& record, uint32_t startFrame, double t, float rows[3][4],
                         float blend[4]);

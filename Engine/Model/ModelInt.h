#pragma once
// The model instance record and what its source files share.

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Model/Kit/KitControl.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimDataSource.h"

// First entry of a model's animation bank chain: the geometry file itself.
struct ModelBankEntry {
    ModelBankEntry* next = nullptr;
    CModelFile* file = nullptr;  // referenced
    TArray<char16_t> name;       // the file name given to the load
};

struct ModelBlitEntry {
    uint64_t id;
    GrTexture* target;  // referenced
    GrTexture* source;  // referenced, or null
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
constexpr uint64_t MODEL_FLAG_RANDOM_RATE = 1ull << 42;
constexpr uint64_t MODEL_FLAG_SNAP_FADE = 1ull << 43;
constexpr uint64_t MODEL_FLAG_RESET_EFFECTS = 1ull << 44;
constexpr uint64_t MODEL_FLAG_SYNCHRONOUS_PASS = 1ull << 49;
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

class CModel;
struct ModelAnimComponent;
// The file manager's waiting-list entry of a model.
struct ModelWaiter : ModelBankWaiter {
    CModel* owner;
};

class CModel final : public IModel, public IModelAnimDataSource {
public:
    CModel(const ModelMemCategorySet& categories, uint8_t memTag);
    ~CModel() override;

    unsigned Release() override;
    unsigned AddRef() override { return ++m_refCount; }
    unsigned GetRefCount() const override { return m_refCount; }
    void RegisterNotifier(IModelNotifier* notifier) override { m_notifiers.Add(notifier); }
    void UnregisterNotifier(IModelNotifier* notifier) override;
    void EmptyOperation() override {}
    uint32_t GetSubmodelCount() const override { return m_submodelCount; }
    bool IsReady(uint32_t flags) const override;
    bool IsLoaded() const override { return (m_flags & MODEL_FLAG_LOAD_FINALIZED) != 0; }
    void ClearBoneScales() override { m_boneScales.Clear(); }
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
    int32_t GetBoneIndexByToken(uint64_t token) const override;
    bool IsBoneUsedByGeometry(int32_t bone) const override;
    bool GetWorldBonePositionByToken(uint64_t token, Coord3f* out) const override;
    bool IsBoneMasked(int32_t bone) const override;
    bool IsBoneMaskedByToken(uint64_t token) const override;
    bool GetActionOffsetLocal(uint64_t token, Coord3f* out) const override;
    bool GetActionOffsetWorld(uint64_t token, Coord3f* out) const override;
    bool HasBoneScales() const override { return m_boneScales.Count() > 0; }
    uint32_t GetBoneCount() const override { return m_skeleton ? m_skeleton->BoneCount() : 0; }
    GrModel* GetRenderModel() const override { return m_model; }
    float GetAlpha() const override { return m_alpha; }
    void SetTransform(const float transform[12]) override;
    void EmptyOperation2(uint32_t, uint32_t) override {}
    void SetLoadFinalized(bool finalized) override;
    // Animation (ModelAnimation.cpp, ModelAnimate.cpp).
    void Animate(bool inJob) override;
    bool AnimateIsNeeded(uint64_t token, bool ignoreLights) override;
    void SetAnimationRate(float rate) override;
    float GetAnimationRate() const override;
    void SetRandomRate(bool random) override;
    bool GetRandomRate() const override { return (m_flags & MODEL_FLAG_RANDOM_RATE) != 0; }
    void SetSnapFade(bool snap) override;
    bool GetSnapFade() const override { return (m_flags & MODEL_FLAG_SNAP_FADE) != 0; }
    void AddAnimationBank(const char16_t* fileName) override;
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
    bool HasStreaks() const override { return false; }
    int32_t GetStreak(uint64_t key) override { return GetNextStreak(~0u, key); }
    int32_t GetNextStreak(uint32_t after, uint64_t key) override;
    int32_t GetStreakAnchor(uint32_t streak, uint64_t key) override { return GetNextStreakAnchor(streak, ~0u, key); }
    int32_t GetNextStreakAnchor(uint32_t streak, uint32_t after, uint64_t key) override;
    bool HasClouds() const override { return false; }
    void GetCloudAndEmitter(uint64_t key, int32_t* cloud, int32_t* emitter) override;
    bool HasLightning() const override { return false; }
    void GetLightningAndBolt(uint64_t key, int32_t* lightning, int32_t* bolt) override;
    void SelectPermutation(uint32_t* count, const void* const** clusters) override;
    bool FindBankAnimation(CModelFile* file, uint64_t key, uint64_t requestedKey, ModelAnimEntry* result,
                           bool resolveAlternative) override;
    void NewControlId(uint32_t* id) override;
    bool FindAnimations(uint32_t count, const uint64_t* keys, uint64_t* resolved, int32_t* indices, CModelFile** banks,
                        uint32_t flags) override;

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
    void CollectProperties();
    void ApplyPropertyBlock(const ModelFileProperties* block);
    void ReadBoneOffsets();
    void BindSkeleton();
    void BuildRenderModel();
    void TransformToKit(KitMatrix4* out) const;

    ModelWaiter m_waiter;  // the file manager's list of models waiting for their files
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
    uint64_t m_permutation = 0;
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
    // A hash of the root file's name; never a pointer (it must fit 32 bits).
    uint32_t m_debugToken = 0;
    // Animation: the component made by the first play, the clock new
    // controls start on, the time the next animate pass covers.
    ModelAnimComponent* m_animc = nullptr;
    double m_animClock = 0.0;
    float m_timeSinceAnimate = 0.0f;
    float m_animationError = 0.0f;
    uint32_t m_lastAnimatedFrame = 0;
    bool m_onAnimateList = false;
    bool m_hasSecondPassEffects = false;  // lightning or streaks: updated after all animate jobs
    struct VisTrackMap {
        uint64_t key;
        uint32_t trackCount;
        const ModelVisTrackDataV33* tracks;
        TArray<int32_t> bones;
    };
    TArray<VisTrackMap*> m_visTrackMaps;
    TArray<ModelBankEntry*> m_pendingBanks;  // added banks whose files still load
};

CModel* ModelFromWaiter(ModelBankWaiter* waiter);
IModelScenePort* ModelScenePort();
// Logs the leak report of the models still alive; the number of creation
// sites with leaks.
unsigned ModelLogLeaks();
// The advance stage of one model: its animation clock and layers move by dt
// (scaled by its rate); force counts as a change.
void ModelAnimAdvance(CModel* model, float dt, bool force);
// The animate pass: samples the layers into the local pose and builds the
// world pose.
void ModelAnimate(CModel* model, bool inJob);
void ModelAddToAnimateList(CModel* model);
// Advances and animates every model on the per-frame animate list.
void ModelAnimUpdate(float dt);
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
// Models whose pose is needed at once: animated by the next per-frame pass
// before the others advance.
void ModelQueueSynchronousAnimate(CModel* model);
void ModelRunSynchronousAnimates();
void ModelAnimForgetSynchronous(CModel* model);

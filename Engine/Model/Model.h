#pragma once
// Model instances: every 3D object the client shows. A caller creates one
// from a model file with ModelCreateFromFile, holds it by reference count
// and changes it through IModel. The instance loads itself through the model
// file manager: its load stages run once its files are ready (at once for a
// synchronous load), set up the skeleton over the skeletal layer and build
// the render model through the scene port. Everything here runs on the
// client thread.

#include <cstdint>

#include "Engine/Model/Kit/KitPose.h"
#include "Engine/Model/ModelFile.h"

struct GrModel;   // the render scene's model
class GrTexture;  // the graphics front end's texture
struct Matrix43;
struct Coord3f;
struct Quaternion;
class IModel;
class IModelAnimControl;
struct ModelAnimPlayDesc;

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

// Listeners registered with a model; the first operation is told when a run
// of the load stages has finished.
class IModelNotifier {
public:
    virtual void OnModelLoaded(IModel* model) = 0;
    // A play asked to hear that no bank holds its animation.
    virtual void OnAnimationMissing(uint64_t) {}
    // Once per request of a play; deferred while the model has no skeleton.
    virtual void OnAnimationPlayed(uint32_t /*layerId*/, const ModelAnimPlayDesc*, bool /*deferred*/) {}
    // A control's local time passed one of its animation's markers.
    virtual void OnAnimationMarker(IModel*, IModelAnimControl*, uint64_t /*marker*/) {}

protected:
    ~IModelNotifier() = default;
};

// The operations of the model interface, in their fixed order. Only the
// order is fixed; each one's meaning is documented where it is implemented.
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
    virtual bool AnimateIsNeeded(uint64_t token, bool ignoreLights) = 0;
    virtual void SetAnimationRate(float rate) = 0;
    virtual float GetAnimationRate() const = 0;
    virtual void SetRandomRate(bool random) = 0;
    virtual bool GetRandomRate() const = 0;
    // The level-of-detail fade jumps to its target instead of easing.
    virtual void SetSnapFade(bool snap) = 0;
    virtual bool GetSnapFade() const = 0;
    // Animation banks after the root file, searched in list order; a bank
    // still loading turns plays it would answer into deferred controls.
    virtual void AddAnimationBank(const char16_t* fileName) = 0;
    virtual void RemoveAnimationBank(const char16_t* fileName) = 0;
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
    virtual bool HasMirrorSpec() const = 0;
    virtual void SetMirrored(bool mirrored) = 0;
    virtual void EmptyOperation() = 0;
    virtual uint32_t GetSubmodelCount() const = 0;
    virtual bool IsReady(uint32_t flags) const = 0;
    virtual bool IsLoaded() const = 0;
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
    virtual int32_t GetBoneIndexByToken(uint64_t token) const = 0;
    virtual bool IsBoneUsedByGeometry(int32_t bone) const = 0;
    virtual uint32_t GetBoneCount() const = 0;
    virtual bool GetWorldBonePositionByToken(uint64_t token, Coord3f* out) const = 0;
    virtual bool IsBoneMasked(int32_t bone) const = 0;
    virtual bool IsBoneMaskedByToken(uint64_t token) const = 0;
    virtual bool GetActionOffsetLocal(uint64_t token, Coord3f* out) const = 0;
    virtual bool GetActionOffsetWorld(uint64_t token, Coord3f* out) const = 0;
    virtual GrModel* GetRenderModel() const = 0;
    virtual float GetAlpha() const = 0;
    // Rows of a 3 x 4 affine matrix, translation in the fourth column.
    virtual void SetTransform(const float transform[12]) = 0;
    virtual void EmptyOperation2(uint32_t, uint32_t) = 0;
    virtual bool HasBoneScales() const = 0;
    virtual void SetLoadFinalized(bool finalized) = 0;
};

// What the model needs of the render scene and the graphics front end.
class IModelScenePort {
public:
    // flags: 2 for models loaded with load flag 0x2.
    virtual GrModel* ModelCreate(uint32_t submodelCount, uint32_t compositeBoneCount, uint32_t flags) = 0;
    virtual void ModelRelease(GrModel* model) = 0;
    virtual KitMatrix4* ModelLockComposite(GrModel* model, uint32_t* count) = 0;
    virtual void ModelUnlockComposite(GrModel* model, bool changed) = 0;
    virtual void TextureAddRef(GrTexture* texture) = 0;
    virtual void TextureRelease(GrTexture* texture) = 0;
    virtual bool TextureIsReady(GrTexture* texture) = 0;

protected:
    ~IModelScenePort() = default;
};
// Null: no device; models load without a render model.
void ModelSetScenePort(IModelScenePort* port);

// Load flags of ModelCreateFromFile.
constexpr uint32_t MODEL_LOAD_DEBUG_TOKEN_PENDING = 0x4;
constexpr uint32_t MODEL_LOAD_IMMEDIATE_IF_READY = 0x1000;
constexpr uint32_t MODEL_LOAD_NO_DEFAULT_ANIMATIONS = 0x2000;
constexpr uint32_t MODEL_LOAD_SYNCHRONOUS = 0x4000;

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
    GrTexture* const* blitTextures = nullptr;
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
// The render model's request for a pose: queues the animate job when the
// model animates.
void ModelRequestAnimation(IModel* model);
bool ModelGetHeadLookEnabled();
uint32_t ModelFrameNumber();

void ModelStartup();
// Models still alive are reported and fail an assertion.
void ModelShutdown();
bool ModelIsShutDown();
unsigned ModelGetCount();
unsigned ModelGetFinalizedCount();
void ModelSetLoadFlags(uint32_t flags);

// The skeletal layer's allocator: the block's start is kept in the 8 bytes
// before the returned address.
void* ModelGrannyAllocate(const char* file, unsigned line, size_t alignment, size_t size);
void ModelGrannyFree(void* block);

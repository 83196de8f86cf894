#pragma once
// Render models: the unit of drawable geometry. A model owns an ordered list
// of submodels, each pairing one geometry object (a geoset or a dynaset) with
// one material and the per-draw state the device reads; a block of world
// transforms; the local bounds of every geometry group (half floats); the
// world bounds derived from them per submodel and for the whole model;
// optional instance transforms; and references to a frustum it captured.
//
// Models live in chunks of 1024 fixed slots, found from a model's address by
// arithmetic. A released model's slot is reclaimed at once, or, while the
// device exists, at the next bounds pass or texture level-of-detail update.
// World bounds are recomputed lazily: every change of transforms, instances
// or group bounds marks the model dirty, and the device's per-frame bounds
// pass (or a read of the bounds) makes them current.
//
// Geometry is reached through the operations its modules register per kind
// (GrModelSetGeometryOps); materials through GrMaterial.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrOcclusion.h"

class GrMaterial;
class GrFrustum;
class GrCompute;
class GrOcclusionQuery;
struct GrSubmodelWin;

constexpr uint32_t GR_MODEL_CHUNK_COUNT = 1024;
constexpr uint32_t GR_MODEL_MAX_COUNT = 65536;  // every count of a model stays below it
constexpr uint32_t GR_MODEL_MAX_TEXTURE_TRANSFORMS = 4;
constexpr uint32_t GR_MODEL_MAX_TEXTURE_LOD_REFS = 100;  // texture LOD ids a model keeps

// Model flag bits.
enum : uint32_t {
    GR_MODEL_FLAG_MATERIALS_READY = 0x1,
    GR_MODEL_FLAG_MATERIALS_PENDING = 0x2,
    GR_MODEL_FLAG_REPLACEMENTS_PENDING = 0x4,
    GR_MODEL_FLAG_SHADOW_CASTER = 0x8,
};

// Create flag bits.
enum : uint32_t {
    GR_MODEL_CREATE_MATERIALS_LOADING = 0x1,
    GR_MODEL_CREATE_SHADOW_CASTER = 0x2,
};

// The occlusion id of something not registered with a scene's occlusion data.
constexpr uint32_t GR_NO_OCCLUSION_ID = 0xFFFFFFFF;

// An object of the occlusion kit for one submodel. The kit is absent: the
// object is an inert record of what the kit would be told (user pointer,
// flags, parameter, cell and box), and nothing is ever resolved.
struct GrOcclusionObject {
    enum : uint32_t { FLAG_VISIBLE = 0x1, FLAG_NEVER_CULLED = 0x2, FLAG_OCCLUDER = 0x4 };
    uintptr_t user;  // the submodel, + 2 for its reflection object
    uint32_t flags;
    uint32_t parameter;
    void* cell;
    float min[3], max[3];
};

// A submodel is the occlusion user of its boxes: its state word (bits 0-7
// pass flags, 8-15 light flags, 31 visible) and draw flags come first, where
// the visibility pass reads them.
struct GrSubmodel : GrOcclusionItemUser {
    static constexpr uint32_t PASS_FLAG_MASK = 0xFF;   // state bits 0-7
    static constexpr uint32_t LIGHT_FLAG_MASK = 0xFF;  // state bits 8-15, as a value
    static constexpr uint32_t STATE_VISIBLE = 0x80000000;

    struct GrModel* model;  // the model whose m_submodel holds it
    uint32_t type;  // DDI_ID_DYNASET or DDI_ID_GEOSET
    uint32_t modelId;
    uint32_t submodelIndex;
    uint32_t geometryId;
    uint32_t streamId;
    uint32_t userValueA;
    float sortDepth;
    uint32_t programId;
    uint32_t materialValue1;
    uint32_t materialValue2;
    uint32_t bucketVariant;
    uint32_t frustumId;
    uint32_t drawBits;
    GrBound worldBound;
    uint32_t frameStamp;
    GrSubmodelWin* renderData;
    GrOcclusionQuery* occlusionQuery;
    GrOcclusionObject* occlusion;   // main
    GrOcclusionObject* reflection;  // while the reflection pass (pass flag 0x1) is on
    // Registrations with the scene's occlusion data (-1: none): the
    // submodel as an occluder, and its mirrored box for the reflection.
    uint32_t occlusionId;
    uint32_t reflectionOcclusionId;
    GrMaterial* pendingMaterial;
    uint32_t pendingDrawFlags;
    GrMaterial* material;
    // The geometry given (base) and, for a geoset, the one drawn (active);
    // each holds a reference.
    struct {
        GrIdObject* base;
        GrIdObject* active;
    } pointer;
};

// Told when its model is fully built and first thing when it is destroyed.
class IGrModelOwner {
public:
    virtual void OnModelDestroy(struct GrModel* model) = 0;
    virtual void OnModelCreated(struct GrModel* model) = 0;

protected:
    ~IGrModelOwner() = default;
};

struct GrModel final : public GrIdObject {
public:
    TLink<GrModel> m_sceneLink;
    uint32_t m_debugToken = 0;
    uint32_t m_flags = 0;
    GrFrustum* m_frustum = nullptr;
    // Bits 0-15 slot, 16-28 layer (signed), 29-31 debug token type.
    uint32_t m_index = 0;
    // Its stripe lock (IGrModelStripe), chosen from its address when made.
    uint32_t m_stripe = 0;
    TArray<GrSubmodel> m_submodel;
    uint32_t m_minTransformCount = 0;
    IGrModelOwner* m_owner = nullptr;
    GrCompute* m_compute = nullptr;
    class GrScene* m_scene = nullptr;
    // The model's own occlusion registration (-1: none) and the further ids
    // registered for it.
    uint32_t m_occlusionId = 0xFFFFFFFF;
    TArray<uint32_t> m_occlusionIds{64};
    // The model's range of the texture LOD id array (offset -1: none).
    uint32_t m_texLodCount = 0;
    uint32_t m_texLodOffset = 0xFFFFFFFF;

    uint32_t GetSlot() const { return m_index & 0xFFFF; }
    int32_t GetLayer() const { return static_cast<int32_t>(m_index << 3) >> 19; }

private:
    friend struct GrModelStore;
    friend struct ::MemAccess;
    GrModel(uint32_t slot, uint32_t minTransformCount, IGrModelOwner* owner);
    ~GrModel() override;
    void Destroy() override;
};

// What a geometry module answers for its objects (one table per kind).
struct GrModelGeometryOps {
    // The device ids of the geometry and of its vertex stream 0.
    void (*getIds)(GrIdObject* geometry, uint32_t* geometryId, uint32_t* streamId);
    // The packed group boxes (six extended-range half floats each: centre,
    // half extent) and their count.
    const uint16_t* (*getGroupBounds)(GrIdObject* geometry, uint32_t* groupCount);
    // The transform slot of each group and the slot count (1 + the largest).
    const uint32_t* (*getTransforms)(GrIdObject* geometry, uint32_t* groupCount, uint32_t* slotCount);
    // Whether the group boxes are already in world space (null: never).
    bool (*isWorldSpace)(GrIdObject* geometry);
    // Vertex and index counts for the frame statistics (null: none).
    void (*getCounts)(GrIdObject* geometry, uint32_t* vertices, uint32_t* indices);
    // The triangle pick (geosets): a ray (spread 0), or a cone (perspective)
    // or cylinder (orthographic) of the spread, from origin along the unit
    // dir, the geometry placed by transform (null: as it is). Lowers
    // *distance on a nearer hit; whether there was one.
    bool (*pick)(GrIdObject* geometry, const Matrix43* transform, const Coord3f* origin, const Coord3f* dir,
                 float spread, bool orthographic, float* distance);
    // Installs listener(value, object, worldSpace) to be called after every
    // change of the geometry's bounds; a null listener removes it (null: the
    // geometry's bounds never change, as a geoset's).
    void (*setBoundsListener)(GrIdObject* geometry, void (*listener)(uint32_t value, void* object, bool worldSpace),
                              void* object, uint32_t value);
    // Writes every vertex in the vertex format fvf to dest (room vertices at
    // that format's stride, the vertex count getCounts gave), each group's
    // vertices placed by transforms[groupMap[group]] (transformCount of
    // them): world space unless fvf keeps the groups (null: no vertices).
    void (*writeVertices)(GrIdObject* geometry, void* dest, uint32_t room, uint32_t fvf, const uint32_t* groupMap,
                          uint32_t groupCount, const Matrix43* transforms, uint32_t transformCount);
};
void GrModelSetGeometryOps(uint32_t kind, const GrModelGeometryOps& ops);
// The operations of the real geosets and dynasets (the scene's start-up).
void GrModelRegisterGeometryOps();

// What a submodel takes from its material. The default reads GrMaterial.
struct GrModelMaterialInfo {
    uint32_t programId;
    uint32_t materialFlags;
    uint32_t value1, value2;
    uint32_t drawFlags;
    uint32_t drawBucket;
};
struct GrModelMaterialOps {
    bool (*isReady)(GrMaterial* material);
    void (*getRenderInfo)(GrMaterial* material, GrModelMaterialInfo* info);
};
// A null field restores the reading of GrMaterial.
void GrModelSetMaterialOps(const GrModelMaterialOps& ops);

// Builds the store and registers its teardown; nothing when it exists.
void GrModelStartup();
bool GrModelIsStarted();

// A new model with one reference for the caller. visibility (optional): a
// zero entry hides that submodel; colours (optional, four bytes each)
// default to 0xffffffff.
GrModel* GrModelCreate(uint32_t count, GrIdObject* const* geosets, GrMaterial* const* materials,
                       uint32_t minTransformCount, const uint32_t* visibility, const uint32_t* colours,
                       uint32_t createFlags, IGrModelOwner* owner);

// Slot reclamation in batches while the device exists.
void GrModelDeferFreeBegin();
void GrModelDeferFreeEnd();
// Chunks in use and models awaiting reclamation (tests and statistics).
uint32_t GrModelGetChunkCount();
uint32_t GrModelGetPendingFreeCount();

// Per-frame bounds pass of the device, before it culls.
void GrModelBoundsPassBegin();
void GrModelBoundsPassEnd();
void GrModelMarkBoundsDirty(GrModel* model);
void GrModelUpdateBounds(GrModel* model);
uint32_t GrModelGetDirtyCount();

// Queries.
uint32_t GrModelGetSubmodelCount(GrModel* model);
void GrModelGetWorldBounds(GrModel* model, Coord3f* min, Coord3f* max);
// centre (x, y, z, w) then half extent (x, y, z, w), brought up to date.
const float* GrModelGetWorldBoundsRaw(GrModel* model);
uint32_t GrModelGetWorldTransforms(GrModel* model, Matrix43** transforms);
uint32_t GrModelGetTransformCount(GrModel* model);
bool GrModelIsSubmodelVisible(GrModel* model, uint32_t index);
void GrModelGetSubmodelBoundsLocal(GrModel* model, uint32_t submodelIndex, float out[8]);
// A submodel's vertices in world space in the vertex format fvf; the
// array grows to hold them and never shrinks. Geometry without vertices
// leaves it as it is.
void GrModelGetSubmodelVertices(GrModel* model, uint32_t index, uint32_t fvf, TArray<uint8_t>* out);
// Unchecked, for the transform and bounds code: a submodel's group count,
// its groups' transform indices, and the model's transform count and world
// transforms.
uint32_t GrModelGetSubmodelGroups(GrModel* model, uint32_t submodel, const uint32_t** transformIndices,
                                  uint32_t* transformCount, Matrix43** transforms);
// The world transform of a submodel's group (groupOffset below its group
// count), as rows or as a row-vector 4 × 4.
void GrModelGetGroupTransform(GrModel* model, uint32_t submodel, uint32_t groupOffset, Matrix43* out);
void GrModelGetGroupTransform4x4(GrModel* model, uint32_t submodel, uint32_t groupOffset, float out[16]);
GrModel* GrModelCheck(GrIdObject* object);

// Submodel state: every submodel, or one.
void GrModelSetVisible(GrModel* model, bool visible);
void GrModelSetSubmodelVisible(GrModel* model, uint32_t index, bool visible);
void GrModelSetColor(GrModel* model, const uint8_t color[4]);
void GrModelSetAlpha(GrModel* model, uint8_t alpha);
void GrModelSetShaderConstant(GrModel* model, uint32_t token, const float value[4]);
void GrModelSetSubmodelShaderConstant(GrModel* model, uint32_t index, uint32_t token, const float value[4]);
void GrModelSetFeatureConstant(GrModel* model, float value);
// Draw flags a flat overlay gives its submodels: the depth buffer is
// neither tested nor written (the device's draw path reads them from the
// draw record's render flags).
constexpr uint32_t GR_DRAW_NO_DEPTH_TEST = 0x1000;
constexpr uint32_t GR_DRAW_NO_DEPTH_WRITE = 0x2000;
// ORs draw flags into every submodel (into the pending draw flags while a
// pending material waits, so that its swap keeps them).
void GrModelAddDrawFlags(GrModel* model, uint32_t flags);
void GrModelSetTextureTransform(GrModel* model, uint32_t texInputIndex, const float rows[2][4]);
void GrModelSetSubmodelTextureTransform(GrModel* model, uint32_t index, uint32_t texInputIndex,
                                        const float rows[2][4]);
void GrModelSetLights(GrModel* model, const uint32_t lightSet[2]);
void GrModelSetSubmodelLights(GrModel* model, uint32_t index, const uint32_t lightSet[2]);
void GrModelSetLightFlags(GrModel* model, uint32_t flags);
void GrModelSetSubmodelLightFlags(GrModel* model, uint32_t index, uint32_t flags);
// Pass flag 0x1 (the reflection pass) gives every submodel a reflection
// object in the occlusion kit; clearing it destroys them.
void GrModelSetPassFlags(GrModel* model, uint32_t flags);
// Into the scene's model list, the occlusion objects into its cells (null:
// out of any scene); the model's compute follows.
// Flags 0 (or no scene) also releases the model's occlusion ids; other
// flags register its submodel boxes again.
void GrModelSetScene(GrModel* model, class GrScene* scene, uint32_t flags);
// Occlusion registrations in the model's scene (ids answer -1 while the
// scene has no occlusion data loaded; without a scene they only release).
void GrModelReleaseOcclusionIds(GrModel* model);
void GrModelRegisterOccluder(GrModel* model, uint32_t id);
// A terrain tile's model (one submodel) under its id triple.
void GrModelRegisterTerrainOccluder(GrModel* model, const uint32_t idTriple[3]);
// Into the scene with its ids released, then registered as above (Add: one
// more id for the model).
void GrModelSetSceneTerrainOccluder(GrModel* model, class GrScene* scene, const uint32_t idTriple[3]);
void GrModelSetSceneOccluder(GrModel* model, class GrScene* scene, uint32_t id);
void GrModelSetSceneAddOccluder(GrModel* model, class GrScene* scene, uint32_t id);
// New bounds for the first count groups of a submodel (packed boxes, as
// the geometry gives them) and their world-space flag; marks the bounds
// dirty. Dynasets' bounds arrive here.
void IGrModelSetGroupBounds(GrModel* model, uint32_t submodelIndex, uint32_t count, const uint16_t* boxes,
                            bool worldSpace);
// World transform index becomes identity; instances count as changed.
void IGrModelSetIdentityTransform(GrModel* model, uint32_t index);
// User value A of every submodel, or one.
void GrModelSetUserValue(GrModel* model, uint32_t value);
void GrModelSetSubmodelUserValue(GrModel* model, uint32_t submodelIndex, uint32_t value);
void GrModelSetDrawBits(GrModel* model, uint32_t bits);
void GrModelAddDrawBits(GrModel* model, uint32_t bits);
void GrModelClearDrawBits(GrModel* model, uint32_t bits);
// Layers 1 and 5 never occlude.
void GrModelSetLayer(GrModel* model, int32_t layer);
void GrModelSetDebugToken(GrModel* model, uint32_t value, uint32_t type);

// Materials and geometry after creation. A material that is not ready
// (unless forced) waits as the submodel's replacement; a model's
// replacements swap in together once all are ready. Models created while
// their materials load wait until all are ready.
void GrModelSetSubmodelMaterialAt(GrModel* model, uint32_t index, GrMaterial* material, bool force);
// One reference for the caller.
GrMaterial* GrModelGetSubmodelMaterial(GrModel* model, uint32_t index);
bool GrModelIsReady(GrModel* model);
// Once per frame, at the end of the device's frame.
void GrModelUpdatePendingMaterials();
void GrModelUpdatePendingReplacements();
void GrModelSetGeometries(GrModel* model, uint32_t count, GrIdObject* const* geometries);
void GrModelSetSubmodelGeometry(GrModel* model, uint32_t index, GrIdObject* geometry);
uint32_t GrModelGetLastGatherFrame(GrModel* model);

// Placement.
// World transform index from the current world matrix; an invalid matrix
// becomes identity (the first 8 logged).
void GrModelResetTransform(GrModel* model, uint32_t index);
// Copies up to the capacity; invalid matrices become identity.
void GrModelSetTransforms(GrModel* model, uint32_t count, const Matrix43* matrices);
// Re-lays out for count instances; invalid transforms become identity.
void GrModelSetInstances(GrModel* model, uint32_t count, const Matrix43* transforms, const uint32_t* values);
void GrModelCaptureFrustum(GrModel* model);
// Makes every instance active and clears the instance bits; the capacity
// (0 without instances).
uint32_t GrModelResetInstances(GrModel* model);
void GrModelLock(GrModel* model);
void GrModelUnlock(GrModel* model);

// The sort lists of one pass, by sort order.
constexpr uint32_t GR_MODEL_SORTS = 15;
struct GrSortLists {
    TArray<GrSubmodel*> lists[GR_MODEL_SORTS];
};

// Render flags of a pass (what the gather reads of them).
enum : uint32_t {
    GR_RENDER_SHADOW_CASTERS = 0x10,     // models marked as casters, near the pass ray
    GR_RENDER_OPAQUE_ONLY = 0x40,        // sort orders 0-2
    GR_RENDER_WITHOUT_BIT8 = 0x100,
    GR_RENDER_WITH_BIT8 = 0x200,
    GR_RENDER_LIT_OPAQUE = 0x4000,       // sort orders 0-5 but 3
    GR_RENDER_NO_LATE_SORTS = 0x8000,    // not 6 and up
    GR_RENDER_NO_EARLY_SORTS = 0x10000,  // not 0-5
    GR_RENDER_DEPTH_ONLY = 0x20000,      // no frustum culling
    GR_RENDER_OVERRIDE_FRUSTUM = 0x1000000,
    GR_RENDER_FORCE_SORT_12 = 0x4000000,
};

// The device's ray of the near-shadow pass.
void GrModelSetPassRay(const Coord3f* origin, const Coord3f* dir, float width);
// Appends every submodel of the model that shares a pass bit with passMask
// and passes this pass's tests to its sort list, at most once per frame
// number. A null frustum means the model's captured one.
void IGrModelGather(GrModel* model, GrFrustum* frustum, uint32_t frame, uint32_t renderFlags, uint32_t passMask,
                    GrSortLists* lists);
// One submodel of the model, as IGrModelGather takes it.
void IGrModelGatherSubmodel(GrModel* model, uint32_t index, GrFrustum* frustum, uint32_t frame, uint32_t renderFlags,
                            uint32_t passMask, GrSortLists* lists);
// One submodel named by (model id, submodel index).
void IGrModelGatherById(const uint32_t submodelRef[2], GrFrustum* frustum, uint32_t frame, uint32_t renderFlags,
                        GrSortLists* lists);

// Picks: where a ray, cone (perspective) or cylinder (orthographic) first
// meets the model's visible geoset submodels (every instance of them).
// *distance is in and out: only nearer hits count. The submodel and
// instance (-1 without instances) of the nearest hit are written on a hit.
// Pick flag bit 0 skips submodels whose material flags have 0x4000.
bool GrModelPickPerspective(GrModel* model, const Coord3f* origin, const Coord3f* dir, float spread,
                            float* distance, uint32_t* outSubmodel, int32_t* outInstance, uint32_t flags);
bool GrModelPickOrthographic(GrModel* model, const Coord3f* origin, const Coord3f* dir, float spread,
                             float* distance, uint32_t* outSubmodel, int32_t* outInstance, uint32_t flags);
bool GrModelPickPerspectiveUnchecked(GrModel* model, const Coord3f* origin, const Coord3f* dir, float spread,
                                     float* distance, uint32_t* outSubmodel, int32_t* outInstance, uint32_t flags);

// The texture streaming as the models see it: whether level of detail is
// on, whether the streaming is using the arrays now, its preparation step,
// the hand-over of (ids, distances), and the distinct texture LOD ids of a
// list of materials in first-seen order (the count found, which may pass
// capacity). By default level of detail is off.
struct GrModelTexLodOps {
    bool (*enabled)();
    bool (*busy)();
    void (*prepare)();
    void (*submit)(uint32_t count, const uint32_t* ids, const float* distances);
    uint32_t (*collectIds)(uint32_t materialCount, GrMaterial* const* materials, uint32_t* out, uint32_t capacity);
};
void GrModelSetTexLodOps(const GrModelTexLodOps& ops);
// Once per frame with the main view's position: reclaims model slots,
// applies what waited while the streaming was busy, refreshes distances
// (one chunk a frame plus the changed ones) and hands both arrays over.
void GrModelUpdateTextureLod(const Coord3f* viewPosition);

// The device's access by id (the model lock around multi-step reads).
uint32_t GrModelGetDebugTokenById(uint32_t id);
void GrModelLockById(uint32_t id);
void GrModelUnlockById(uint32_t id);
// A submodel's bone palette: the world transforms of its groups in group
// order (twelve floats each, a missing transform as identity), packed into
// a reused array valid until the next call; their count (0 for a model
// without laid-out groups or a submodel it does not have).
uint32_t GrModelGetBonePaletteById(uint32_t id, uint32_t submodel, const float** palette);
// The instance header's arrays by id: the capacity, transforms (twelve
// floats each), per-instance colours or null, the active count and the
// active bits; zeros and nulls without instances.
void GrModelGetInstanceDataById(uint32_t id, uint32_t* count, const float** transforms, const uint32_t** colors,
                                uint32_t* visible, const uint32_t** bits);
// The number of a submodel's texture inputs with transforms (0 for a
// submodel it does not have).
uint32_t GrModelGetTexTransformCountById(uint32_t id, uint32_t submodel);
// The instance header's arrays; zeros and nulls without instances.
void GrModelGetInstanceArrays(GrModel* model, uint32_t* capacity, Matrix43** transforms, uint32_t** values,
                              uint32_t* activeCount, uint32_t** bits);
// Marks the bounds dirty and the instances changed; the header (or null)
// for the caller to change transforms in place.
struct GrModelInstanceData* GrModelEditInstances(GrModel* model);
// The current frustum, one reference in each model.
void GrModelsCaptureFrustum(uint32_t count, GrModel* const* models);
// Sets the device's global constant and remembers it; unknown tokens read 0.
// Both need the model store (GrModelIsStarted) and the setter a device.
void GrModelSetGlobalShaderConstant(uint32_t token, const float value[4]);
void GrModelGetGlobalShaderConstant(uint32_t token, float out[4]);
// The active instance matrices of a model, packed (twelve floats each) into
// a reused array valid until the next call; their count.
uint32_t GrTransGetInstanceMatrices(uint32_t modelId, uint32_t* count, float** out);
// For each active instance of a model, in order, the frustum's depth row
// (projection row 2 × view) in the instance's own frame: four floats whose
// dot product with (p, 1) is clip w of a perspective, or clip z of an
// orthographic projection, for a local point p. The rows go into a reused
// array valid until the next call; their count.
uint32_t GrTransGetInstanceDepthRows(uint32_t frustumId, uint32_t modelId, uint32_t part, float** out);

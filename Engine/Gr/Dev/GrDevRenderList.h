#pragma once
// The render path of the Direct3D 9 back end: render items (one per drawn
// submodel, made by the render-model code) go into 15 sort groups by their
// material's sort order; the groups are sorted, chained into passes (opaque
// 1-6, decal volumes 7, non-opaque 8-13, distortions 14; group 0 is never
// drawn) and each pass is written as one draw batch of command records
// (Dx9DdiCmd.h), sized exactly first and reserved once in the command ring.
//
// A chain walks several groups as one list without copying: each non-empty
// group gets two more entries, a null and then the item array of the next
// group of the pass (null for the last). A reader follows a null entry with
// a non-null successor as a jump and stops at two nulls.
//
// Main thread only: the static group set and the pass's textures are not locked.

#include <cstdint>

#include "Core/Collections/Array.h"

class CGrDevice;
struct GrCamera;
class GrTexture;
class IDirect3DQuery9;
struct GrModel;

constexpr uint32_t GR_SORT_GROUPS = 15;
constexpr uint32_t GR_SORT_GROW = 64;
// Sort groups by role.
constexpr uint32_t GR_SORT_OPAQUE_FIRST = 1;
constexpr uint32_t GR_SORT_OPAQUE_LAST = 6;
constexpr uint32_t GR_SORT_DECAL = 7;
constexpr uint32_t GR_SORT_NON_OPAQUE_FIRST = 8;
constexpr uint32_t GR_SORT_NON_OPAQUE_LAST = 13;
constexpr uint32_t GR_SORT_DISTORTION = 14;
// Drawn twice per frame: as group 11 first, then as group 12.
constexpr uint32_t GR_SORT_TWICE = 10;

// Sort types: 0 never sorted (the group must be empty), 1 nearer first,
// 2 by state with depth late, 3 farther first.
constexpr uint32_t GR_SORT_TYPE[GR_SORT_GROUPS] = {0, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 3, 3, 3, 3};

// Pass flags this path reads.
constexpr uint32_t GR_PASS_SCREEN_COPY = 0x1;
constexpr uint32_t GR_PASS_NO_LIGHTS_MASK = 0x40ec;
constexpr uint32_t GR_PASS_LUMINANCE_STAGE3 = 0x80;
constexpr uint32_t GR_PASS_OWN_LIGHTS = 0x1000;
constexpr uint32_t GR_PASS_RENDER_FLAG_2000 = 0x800;
constexpr uint32_t GR_PASS_OVERRIDE_MASK = 0x50ec;
constexpr uint32_t GR_PASS_NO_SCENE = 0x200000;
constexpr uint32_t GR_PASS_NO_SORT = 0x4000000;
constexpr uint32_t GR_PASS_VISIBILITY = 0x20000;  // added by the visibility pass
constexpr uint32_t GR_PASS_PREPARE_SCENE = 0x2000;
// The visibility pass's debug lines: collected from the kit (the list
// emptied first), and drawn after the pass when the occlusion mode is above 1.
constexpr uint32_t GR_PASS_COLLECT_DEBUG_LINES = 0x40000;
constexpr uint32_t GR_PASS_DRAW_DEBUG_LINES = 0x400;
// Draws of the first list while the clear between lists is on.
constexpr uint32_t GR_PASS_FIRST_LIST_CLEARED = 0x40;

// The visibility pass's render flags: results of one camera kept for later
// cameras of the frame.
constexpr uint32_t GR_RENDER_VIS_LOAD_REFLECTIONS = 0x80000;
constexpr uint32_t GR_RENDER_VIS_LOAD_SOURCE = 0x100000;
constexpr uint32_t GR_RENDER_VIS_STORE_ONLY = 0x200000;  // stored, not drawn
constexpr uint32_t GR_RENDER_VIS_STORE_REFLECTIONS = 0x400000;
constexpr uint32_t GR_RENDER_VIS_STORE_SOURCE = 0x800000;

// Submodel flag and render flags this path reads.
constexpr uint32_t GR_SUBMODEL_TAKES_LIGHTS = 0x400;
constexpr uint32_t GR_RENDER_TAKES_WIND = 0x2;

// What the render path reads of a render model's submodel.
struct GrRenderSubmodel {
    uint32_t sortGroup;
    uint32_t flags;     // GR_SUBMODEL_*
    uint64_t stateKey;  // sort key; the draw's technique token unless a pass overrides it
    uint32_t stateValue;  // packed colour
    uint32_t extraValue;
    uint32_t renderFlags;
    uint32_t extraCount;
    const uint32_t* extraTokens;     // sorted
    const float (*extraValues)[4];
    float decalExtent[2];  // a decal volume that reaches the surface needs a second screen copy
};

// The lights and winds the scene chose for an item.
struct GrRenderLightWind {
    uint64_t lightMask;
    uint64_t windMask;
};

// An item's hardware occlusion query: used while its stamp is the camera's.
struct GrRenderQuery {
    uint32_t stamp;
    IDirect3DQuery9** slot;
    float* time;
    uint32_t* result;
};

struct GrRenderItem {
    uint32_t geometryKind;  // DDI_ID_DYNASET or DDI_ID_GEOSET
    uint32_t modelId;
    uint32_t submodelIndex;
    uint32_t geometryId;
    uint32_t vertexBufferId;
    int32_t priority;
    float depth;
    uint32_t materialId;
    uint32_t textureSetId;
    uint32_t matrixId;
    uint32_t itemFlags;
    const GrRenderLightWind* lightWind;
    int32_t cameraMask;
    const GrRenderSubmodel* submodel;
    GrRenderQuery* query;
    uint32_t passCounter;  // draws so far of a group-10 item
};

using GrSortGroups = TArray<GrRenderItem*>[GR_SORT_GROUPS];

// The static group set of the camera and model-list paths.
GrSortGroups& IGrDeviceGetSortGroups();
// Appends an item to the group of its submodel (the model code's queueing).
void IGrDeviceQueueItem(GrRenderItem* item);
void IGrDeviceEmptyGroups(GrSortGroups& groups);

// The comparator of a sort type (1-3): negative, zero or positive.
int IGrDeviceCompareItems(uint32_t sortType, const GrRenderItem* a, const GrRenderItem* b);
// The in-place quicksort of the path with the comparator of a sort type.
void IGrDeviceSortItems(GrRenderItem** items, uint32_t count, uint32_t sortType);
// Sorts groups 1 to 14 by their types (nothing with GR_PASS_NO_SORT);
// asserts that groups of type 0 are empty.
void IGrDeviceSortGroups(GrSortGroups& groups, uint32_t passFlags);
// Chains the non-empty groups first..last; the chain's head, or null.
GrRenderItem** IGrDeviceChainGroups(GrSortGroups& groups, uint32_t first, uint32_t last);

// The camera stamp against which items' occlusion queries are checked, and
// the batch's light mask (the scene's current lights).
void IGrDeviceSetCameraStamp(uint32_t stamp);
void IGrDeviceSetBatchLights(uint64_t lightMask);
// Bytes of the batch a chain makes with these pass flags.
uint32_t IGrDeviceMeasureItems(uint32_t passFlags, GrRenderItem** chain);
// Writes the chain as one draw batch and commits it.
void IGrDeviceRenderItems(uint32_t passFlags, CGrDevice* device, GrRenderItem** chain);

// The textures of one camera render: the scene texture for stage 3, and the
// screen copy's source (null: the back buffer) and target.
void IGrDeviceSetPassTextures(GrTexture* scene, GrTexture* copySource, GrTexture* copyTarget);
// The full pass order over the static set.
void IGrDeviceRenderGroups(CGrDevice* device, uint32_t passFlags);
// Groups 1 to 14 as one batch without pass markers or copies.
void IGrDeviceRenderAllGroups(CGrDevice* device, uint32_t passFlags, uint32_t groupCount);

// The model-list path: a new frame stamp, the groups emptied, every model's
// items queued (the scene's modelQueue hook), then groups 1-14 as one batch
// with the scene texture on stage 3.
void IGrDeviceRenderModelListPath(uint32_t count, GrModel* const* models, GrTexture* scene, uint32_t passFlags);
// The scene-list path: one sub-frame that counts a render list and its
// models, a new frame stamp, the groups emptied, every model's items queued
// for the camera, then the full pass order.
void IGrDeviceRenderSceneList(CGrDevice* device, uint32_t count, GrModel* const* models, GrCamera* camera,
                              uint32_t passFlags);
// An explicit list of models (each checked to be a model) for a camera.
void IGrDeviceRenderCameraList(CGrDevice* device, GrCamera* camera, uint32_t passFlags, uint32_t count,
                               GrModel* const* models);
// A camera's render: the pass's textures, then (unless the pass flags hold
// GR_PASS_NO_SCENE) the models of the camera's prepared scene through the
// scene-list path.
void IGrDeviceRenderCameraPath(CGrDevice* device, GrCamera* camera, uint32_t passFlags, GrTexture* scene,
                               GrTexture* copySource, GrTexture* copyTarget);
// The camera render of a camera with an occlusion camera: the occlusion
// kit's tome query or its resolve through the commander (GrDevUmbra.h;
// without a kit, the scene's frustum culling) feeds the pass's draw lists,
// which are drawn in the full pass order; with the
// GR_RENDER_VIS_* flags the visible items are stored for later cameras, or
// a stored list is drawn without a resolve.
void IGrDeviceRenderCameraVisible(CGrDevice* device, GrCamera* camera, uint32_t passFlags, GrTexture* scene,
                                  GrTexture* copySource, GrTexture* copyTarget);
// While a camera's visibility is resolved.
bool IGrDeviceUmbraIsResolving();
// The stored lists (tests): the source list, or the reflection list.
const TArray<uintptr_t>& IGrDeviceGetStoredVisible(bool reflections);
// Takes an item user off both stored lists, whatever its flag bits: called
// when its occlusion handle goes, so that a later load never reaches an
// item that is gone (main thread).
void IGrDeviceForgetStoredVisible(uintptr_t user);
// Empties both stored lists (every handle went with the occlusion data).
void IGrDeviceClearStoredVisible();
// The camera render of the front end: a camera with an occlusion camera
// through the visibility pass, an explicit list of models through the
// camera list, otherwise the camera path; each counts one render pass and
// returns the count.
uint32_t IGrDeviceRenderCameraHook(GrCamera* camera, uint32_t count, GrModel* const* models,
                                   GrTexture* const* textures, uint32_t passFlags);
// Fills the front end's camera and model-list slots with these paths.
void GrDevRenderListStartup();

// The technique token of a draw under the pass flags.
uint64_t IGrDeviceTechniqueToken(uint32_t passFlags, uint64_t stateKey);

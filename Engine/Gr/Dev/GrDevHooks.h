#pragma once
// What the front end calls in the modules that draw through it and that it
// drives each frame: the render scene (transforms, render models, clouds,
// the texture builder, the camera's frame counter, lights, wind) and the
// render path, fonts, materials, texture loaders and occlusion. Each module
// fills its slots at its start-up; an empty slot does nothing (a value
// query answers 0 or null).

#include <cstdint>

#include "Core/Collections/Array.h"

class CGrDevice;
class GrIdObject;
class GrMaterial;
class GrTexture;
class IDx9;
class IGrFrameGraph;
struct GrCamera;
struct GrFrustumOutputData;
struct GrModel;
struct GrRenderItem;

// A render item with its occlusion user (its submodel) and world box (a
// prop's items for the visibility pass, which takes the user).
struct GrRenderItemBox {
    GrRenderItem* item;
    uintptr_t user;
    float min[3];
    float max[3];
};

struct GrSceneHooks {
    // Transform stacks: the first start-up pushes the base depth range.
    void (*transStartup)();
    void (*transShutdown)();
    // Render models: the start-up switches to deferred mode.
    void (*modelStartup)();
    void (*modelShutdown)();
    void (*modelEndFrame)();
    void (*modelPreDraw)();
    // Clouds: the start-up makes the cloud job group.
    void (*cloudStartup)();
    void (*cloudStop)();
    void (*cloudPreDraw)();
    void (*cloudFrameTiming)(uint32_t elapsedMs);
    // The texture builder: a referenced texture of one colour (4 x 4), and
    // one of a size and format.
    GrTexture* (*buildColorTexture)(uint32_t color);
    GrTexture* (*buildTexture)(uint32_t width, uint32_t height, uint32_t format);
    void (*buildReleaseCache)();
    void (*cameraFrameCounter)();
    uint32_t (*lightSetup)(IDx9* ddi, GrCamera* camera, uint32_t flags);
    uint32_t (*lightCount)(uint32_t kind);
    void (*lightEnd)();
    void (*windSetup)(GrCamera* camera, uint32_t flags);
    // Appends a render model's items for this frame stamp to the sort
    // groups (IGrDeviceQueueItem); camera null for the model-list path.
    void (*modelQueue)(GrModel* model, GrCamera* camera, uint32_t frameStamp, uint32_t passFlags);
    // Prepares a camera's scene and appends its models; false when the
    // camera has no scene.
    bool (*cameraSceneModels)(GrCamera* camera, TArray<GrModel*>* out);
    // Whether a camera has an occlusion camera, and its preparation for a
    // resolve (the kit's projection mode bits 1, 2 and 4, chosen by the
    // device's occlusion mode).
    bool (*cameraHasOcclusion)(GrCamera* camera);
    void (*cameraPrepareOcclusion)(GrCamera* camera, uint32_t mode);
    // The occlusion kit's resolve of a camera. The kit is absent: the scene
    // answers with the occlusion users (GrOcclusion.h) of its models'
    // submodels that the camera's frustum holds (frustum culling only),
    // appended to out; false without a scene.
    bool (*cameraResolveVisible)(GrCamera* camera, uint32_t passFlags, TArray<uintptr_t>* out);
    // Whether the user of a dynamic occlusion object (an item user, or a
    // compute object with GR_OCCLUSION_USER_COMPUTE) belongs to the camera's
    // scene; any thread. Null: every object counts.
    bool (*cameraSceneHasUser)(GrCamera* camera, uintptr_t user);
    // The render items of item users (GrOcclusionItemUser, reflection tags
    // allowed) that the visibility pass took, for a camera render with this
    // frame stamp and these pass flags, appended to out in the users' order
    // (a user may give none, or two). Main thread. Null: nothing is drawn.
    void (*occlusionUserItems)(GrCamera* camera, const uintptr_t* users, uint32_t count, uint32_t frameStamp,
                               uint32_t passFlags, TArray<GrRenderItem*>* out);
    // The scene a camera looks at (the tome's static objects count only for
    // their own scene); null without one. Any thread. Null hook: every
    // static object counts.
    void* (*cameraScene)(GrCamera* camera);
    // The camera's stamp word, ANDed with each visible item's camera mask:
    // an item is taken only when the two share a bit. Null hook: every bit.
    uint32_t (*cameraStamp)(GrCamera* camera);
    // Brings the camera's scene up to date before its visibility is
    // resolved (pass flag GR_PASS_PREPARE_SCENE): the boxes the pass tests
    // are the models' current ones. Main thread.
    void (*cameraPrepareScene)(GrCamera* camera, uint32_t passFlags);
    // The render items of a prop's model (the user of a tome object of
    // type GR_OCCLUSION_PROP) for a camera render with these pass flags,
    // each with its occlusion user and world box, appended to out. Main
    // thread.
    void (*modelOcclusionItems)(void* model, GrCamera* camera, uint32_t frameStamp, uint32_t passFlags,
                                TArray<GrRenderItemBox>* out);
    // A render model as the id object it is (for the kind checks of lists
    // of models); null without the render scene.
    GrIdObject* (*modelIdObject)(GrModel* model);
    // A render model's published bound: centre (x, y, z, w), extent (x, y,
    // z, w). Checks the object first ("ptr", then its kind).
    void (*modelGetBound)(GrModel* model, float out[8]);
    // Frustum objects: the depth rows of a model part as seen from a frustum
    // (four floats per matrix of the part; a row · (p, 1) is the depth of a
    // local point p), and what a dynaset's output reads of a frustum. Null
    // and false without them.
    const float* (*frustumDepthRows)(uint32_t frustumId, uint32_t modelId, uint32_t modelPart, uint32_t* rowCount);
    bool (*frustumOutputData)(uint32_t frustumId, GrFrustumOutputData* data);
    // A referenced render model of one submodel per geometry and material;
    // onDestroy (optional) is called with its context when the model goes.
    GrModel* (*modelCreateFromGeosets)(uint32_t count, GrIdObject* const* geometries, GrMaterial* const* materials,
                                       void (*onDestroy)(void* context), void* context);
};

struct GrRenderHooks {
    // The occlusion kit's users, its resolve and its per-frame statistics.
    void (*umbraAddRef)();
    void (*umbraRelease)();
    bool (*umbraIsResolving)();
    void (*umbraFrameStats)();
    // The render path: its device state, camera and model-list renders,
    // the visibility contexts, its frame end and the compute pump.
    void (*visDeviceStart)(CGrDevice* device);
    // A camera's render (its scene, or the models given) → the render-pass
    // number; textures: null, or the pass's scene texture, screen-copy
    // source and target and one more.
    uint32_t (*renderCamera)(GrCamera* camera, uint32_t count, GrModel* const* models, GrTexture* const* textures,
                             uint32_t flags);
    void (*renderModelList)(uint32_t count, GrModel* const* models, GrCamera* camera, uint32_t flags);
    void (*renderVisContexts)(uint32_t count, void* const* contexts);
    void (*visFrameEnd)();
    void (*clearPumpActive)();
    void (*startComputePump)();
    // Fonts, colour ramps, materials, texture loading and the occlusion
    // object manager.
    void (*fontFrame)();
    void (*fontRampAge)();
    void (*fontRampPurgeAll)();
    void (*materialAdvanceLoads)();
    void (*materialPurgeShaders)(bool all);
    void (*texturePendingCounter)();
    void (*textureModulesShutdown)();
    void (*texCubeStartup)();
    void (*occlusionUnloadTome)();
    void (*tex2dSetLoadBufferLimit)(int32_t value);
    void (*tex2dSetQuality)(int32_t value);
    void (*tex2dSetStreamingEnabled)(bool enabled);
    // The debug layer's say on a clear (flags and value may change).
    void (*debugClear)(uint32_t* flags, uint32_t* value);
    // The graph module's "Frame Time (ms)" graph.
    IGrFrameGraph* (*createFrameTimeGraph)();
};

void GrDeviceSetSceneHooks(const GrSceneHooks& hooks);
const GrSceneHooks& GrDeviceGetSceneHooks();
void GrDeviceSetRenderHooks(const GrRenderHooks& hooks);
const GrRenderHooks& GrDeviceGetRenderHooks();

// Calls a hook when its slot is filled.
#define GR_HOOK(table, slot, ...)                   \
    do {                                            \
        if ((table).slot)                           \
            (table).slot(__VA_ARGS__);              \
    } while (0)

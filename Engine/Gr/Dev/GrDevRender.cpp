// The rendering entry points: lights and wind around the render path's
// camera and model-list renders, and the compute kick.

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrPerf.h"

namespace {

// Called by both compute kicks, after the pump flag is cleared and before the pump starts. Null,
// the initial value, skips the call.
GrDeviceRenderCallback s_renderCallback = nullptr;
uint32_t s_featureFlags = 0;

// Lights kept off by these camera flags.
constexpr uint32_t CAMERA_NO_LIGHTS = 0x2040E8;
// Lacks the 0x200000 bit of the mask above. A flag word of 0x200000 therefore turns off lights and
// wind in GrDeviceRenderCamera, while GrDeviceRenderCameraEx still sets up its lights.
constexpr uint32_t CAMERA_EX_NO_LIGHTS = 0x40E8;
constexpr uint32_t CAMERA_NO_WIND = 0x200000;
constexpr uint32_t CAMERA_NO_LIGHT_COUNTERS = 0x80000;

// Without a render hook nothing is drawn, and the device's current pass number is returned so that
// callers still get a value.
uint32_t Render(GrCamera* camera, uint32_t count, GrModel* const* models, GrTexture* const* textures,
                uint32_t flags) {
    const GrRenderHooks& hooks = GrDeviceGetRenderHooks();
    if (hooks.renderCamera)
        return hooks.renderCamera(camera, count, models, textures, flags);
    return IGrDeviceGet()->m_renderPass;
}

// Returns the hook's light count, or 0 without a hook. Only GrDeviceRenderCameraEx uses the count,
// for its counters.
uint32_t Lights(GrCamera* camera, uint32_t flags) {
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    return scene.lightSetup ? scene.lightSetup(DdiGetInterface(), camera, flags) : 0;
}

}  // namespace

uint32_t GrDeviceRenderCamera(GrCamera* camera, uint32_t flags) {
    IGrDeviceGet();
    ASSERTMSG(camera, "cameraPtr");
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    // Decided once and used on both sides of the render, so that lightEnd runs exactly when the
    // setup step did.
    const bool lights = !(flags & CAMERA_NO_LIGHTS);
    if (lights)
        Lights(camera, flags);
    if (!(flags & CAMERA_NO_WIND))
        GR_HOOK(scene, windSetup, camera, flags);
    const uint32_t pass = Render(camera, 0, nullptr, nullptr, flags);
    if (lights)
        GR_HOOK(scene, lightEnd);
    return pass;
}

// The flags reach the hooks but are not tested here: lights and wind are set up even with bits
// that would stop them in GrDeviceRenderCamera.
uint32_t GrDeviceRenderCameraModels(GrCamera* camera, uint32_t count, GrModel* const* models, uint32_t flags) {
    IGrDeviceGet();
    ASSERTMSG(camera, "cameraPtr");
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    Lights(camera, flags);
    GR_HOOK(scene, windSetup, camera, flags);
    const uint32_t pass = Render(camera, count, models, nullptr, flags);
    GR_HOOK(scene, lightEnd);
    return pass;
}

uint32_t GrDeviceRenderCameraEx(GrCamera* camera, GrTexture* sceneTexture, GrTexture* copySource,
                                GrTexture* copyTarget, GrTexture* extra, uint32_t flags) {
    IGrDeviceGet();
    ASSERT(camera);
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    const bool lights = !(flags & CAMERA_EX_NO_LIGHTS);
    if (lights) {
        const uint32_t count = Lights(camera, flags);
        // This flag suppresses the counters only; the lights are set up either way.
        if (!(flags & CAMERA_NO_LIGHT_COUNTERS)) {
            GrPerfAddCounter(GR_COUNTER_LIGHTS, count);
            if (scene.lightCount) {
                GrPerfAddCounter(GR_COUNTER_LIGHTS_POINT, scene.lightCount(0));
                GrPerfAddCounter(GR_COUNTER_LIGHTS_SPOT, scene.lightCount(3));
                GrPerfAddCounter(GR_COUNTER_LIGHTS_VOLUME, scene.lightCount(4));
            }
        }
    }
    // The order is what the render hook indexes by. The array lives on this stack frame, so the
    // hook must not keep the pointer after it returns.
    GrTexture* const textures[4] = {sceneTexture, copySource, copyTarget, extra};
    const uint32_t pass = Render(camera, 0, nullptr, textures, flags);
    if (lights)
        GR_HOOK(scene, lightEnd);
    return pass;
}

// Skips the wind setup as well as the lights, whatever the flags say.
void GrDeviceRenderCameraNoLights(GrCamera* camera, uint32_t flags) {
    IGrDeviceGet();
    Render(camera, 0, nullptr, nullptr, flags);
}

void GrDeviceRenderModelList(uint32_t count, GrModel* const* models, GrCamera* camera, uint32_t flags) {
    CGrDevice* device = IGrDeviceGet();
    // The list is drawn inside its own sub-frame. The hook must leave that sub-frame open, which
    // the assertion after it checks before it is closed here.
    device->BeginSubFrame();
    GrPerfAddCounter(GR_COUNTER_MODEL_LIST_RENDERS, 1);
    GrPerfAddCounter(GR_COUNTER_MODEL_LIST_MODELS, count);
    GR_HOOK(GrDeviceGetRenderHooks(), renderModelList, count, models, camera, flags);
    ASSERT(device->InSubFrame());
    device->EndSubFrame();
}

void GrDeviceRenderVisContexts(uint32_t count, void* const* contexts) {
    IGrDeviceGet();
    GR_HOOK(GrDeviceGetRenderHooks(), renderVisContexts, count, contexts);
}

// The address of the parameter serves as a one-element array, valid only during the call.
void GrDeviceRenderVisContext(void* context) { GrDeviceRenderVisContexts(1, &context); }

void GrDeviceSetRenderCallback(GrDeviceRenderCallback callback) { s_renderCallback = callback; }
void GrDeviceSetFeatureFlags(uint32_t flags) { s_featureFlags = flags; }
uint32_t GrDeviceGetFeatureFlags() { return s_featureFlags; }

void IGrDeviceKickCompute() {
    const GrRenderHooks& hooks = GrDeviceGetRenderHooks();
    GR_HOOK(hooks, clearPumpActive);
    if (s_renderCallback)
        s_renderCallback();
    GR_HOOK(hooks, startComputePump);
}

// Same order as IGrDeviceKickCompute, with the model and cloud pre-draw hooks placed after the
// callback and before the pump starts, so work they prepare is there when it runs.
void IGrDeviceKickComputeModels() {
    const GrRenderHooks& hooks = GrDeviceGetRenderHooks();
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    GR_HOOK(hooks, clearPumpActive);
    if (s_renderCallback)
        s_renderCallback();
    GR_HOOK(scene, modelPreDraw);
    GR_HOOK(scene, cloudPreDraw);
    GR_HOOK(hooks, startComputePump);
}

// The map's part of rendering a frame: its cameras on the graphics context,
// the view and projection of the scene camera, the post-processing flags of
// the shadow setting and the scene render. The render code fills the hooks;
// without them the map renders nothing.
//
// The environment's post-processing colour, the water module's visibility
// answer and the shadow module's own render join the steps when those
// modules are built: until then the scene renders without a reflection.

#include "Engine/Map/Map.h"
#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"

namespace {

// Post-processing enable flags by the shadow setting.
constexpr uint32_t POST_SHADOW_LOW = 0x4000;
constexpr uint32_t POST_SHADOW_MEDIUM = 0x1000;
constexpr uint32_t POST_SHADOW_HIGH = 0x2000;

// Camera roles of cameras 1 and 2 (camera 0 keeps the default role).
constexpr unsigned CAMERA_ROLES[CMap::CAMERAS] = {0, 1, 2};

// The near plane lies this many times closer than the far plane.
constexpr float NEAR_PLANE_DIVISOR = 1024.0f;

}  // namespace

void CMap::ReleaseGraphics() {
    const MapHooks& hooks = MapHooksGet();
    for (void*& camera : m_cameras) {
        if (camera && hooks.cameraRelease)
            hooks.cameraRelease(camera);
        camera = nullptr;
    }
    if (m_graphicsContext && hooks.graphicsContextRelease)
        hooks.graphicsContextRelease(m_graphicsContext);
    m_graphicsContext = nullptr;
}

void CMap::SetGraphicsContext(void* context) {
    const MapHooks& hooks = MapHooksGet();
    ReleaseGraphics();
    if (context) {
        m_graphicsContext = context;
        if (hooks.graphicsContextAddRef)
            hooks.graphicsContextAddRef(context);
        for (unsigned i = 0; i < CAMERAS && hooks.cameraCreate; ++i) {
            m_cameras[i] = hooks.cameraCreate(context);
            if (!m_cameras[i])
                continue;
            if (hooks.cameraBind)
                hooks.cameraBind(m_cameras[i], context);
            if (CAMERA_ROLES[i] && hooks.cameraSetRole)
                hooks.cameraSetRole(m_cameras[i], CAMERA_ROLES[i]);
        }
    }
    // The lights' render objects follow the context (the light module
    // broadcasts it itself when it loads).
    if (auto* lights = HasModule(MAP_MODULE_LIGHT) ? dynamic_cast<CLightModule*>(GetModule(MAP_MODULE_LIGHT)) : nullptr)
        lights->Broadcast(reinterpret_cast<uintptr_t>(m_graphicsContext));
}

void CMap::Render(float fieldOfView, float farDistance, int step, unsigned projectionMode) {
    PrepareRender(fieldOfView, farDistance, projectionMode);
    RenderScene(step);
    if (step)
        RenderFinish();
}

void CMap::PrepareRender(float fieldOfView, float farDistance, unsigned projectionMode) {
    const MapHooks& hooks = MapHooksGet();
    if (hooks.cameraSelect)
        hooks.cameraSelect(m_cameras[0]);
    // The scene's z axis points the other way from the map's.
    const float eye[3] = {m_position.x, m_position.y, -m_position.z};
    const float target[3] = {m_target.x, m_target.y, -m_target.z};
    const float up[3] = {-m_up.x, -m_up.y, m_up.z};
    if (hooks.setViewTransform)
        hooks.setViewTransform(eye, target, up);
    const float farPlane = farDistance * MapPrefFarPlaneFactor();
    if (hooks.setPerspective)
        hooks.setPerspective(fieldOfView, farPlane / NEAR_PLANE_DIVISOR, farPlane, projectionMode);

    const uint32_t shadow = MapPrefGet(MAP_PREF_SHADOW);
    if (hooks.postSetEnableFlags) {
        if (shadow < 2)
            hooks.postSetEnableFlags(POST_SHADOW_LOW, POST_SHADOW_MEDIUM | POST_SHADOW_HIGH);
        else if (shadow < 4)
            hooks.postSetEnableFlags(POST_SHADOW_LOW | POST_SHADOW_MEDIUM, POST_SHADOW_HIGH);
        else
            hooks.postSetEnableFlags(POST_SHADOW_LOW | POST_SHADOW_MEDIUM | POST_SHADOW_HIGH, 0);
    }

    // The reflection camera draws only where there is visible water below
    // the eye; no water module answers yet.
    constexpr bool waterVisible = false;
    void* reflection = MapPrefGet(MAP_PREF_REFLECTION) > 0 && m_position.z < 0 && waterVisible ? m_cameras[1] : nullptr;
    if (hooks.renderScene)
        m_renderResult = hooks.renderScene(m_cameras[0], reflection);
}

void CMap::RenderScene(int step) {
    if (MapHooksGet().postStep)
        MapHooksGet().postStep(step);
}

void CMap::RenderFinish() {
    if (MapHooksGet().postEnd)
        MapHooksGet().postEnd();
}
